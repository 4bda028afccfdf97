// Serving throughput per embedded asset against the bare one-shot Brotli decode of the same
// stream. Serving adds the address handling, the streaming decoder's 4 KiB slices, the growing
// body, the UTF-8 check of the document and the headers.
//
// Each iteration times serving and the baselines back to back (in alternating order), so load
// from other processes falls on both sides of the ratio alike. Baselines: "decode" writes into
// a fresh buffer of the known size (every request needs a new body, so that allocation belongs
// to any serving); "reused" writes into one buffer kept across iterations, the decoder alone.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_server.h"
#include "core/asset_table.h"
#include "core/brotli_stream.h"

namespace {

using qingribu::StoredAsset;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 5;

struct Sample {
  double serve_seconds;  // per request
  double decode_ratio;   // decode time / serve time = serve throughput / decode throughput
  double reused_ratio;
};

// Shows the summaries of the repetitions and keeps every repetition's figures for the table.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> summaries;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        summaries.push_back(run);
      } else if (!run.error_occurred && run.iterations > 0) {
        samples_[run.run_name.function_name].push_back(
            {run.real_accumulated_time / static_cast<double>(run.iterations),
             run.counters.at("ratio").value, run.counters.at("ratio_reused").value});
      }
    }
    if (!summaries.empty()) ConsoleReporter::ReportRuns(summaries);
  }
  // The median repetition by each figure.
  bool median(const std::string& name, Sample& out) const {
    const auto it = samples_.find(name);
    if (it == samples_.end() || it->second.empty()) return false;
    auto pick = [&](double Sample::*field) {
      std::vector<double> values;
      for (const Sample& s : it->second) values.push_back(s.*field);
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      return values[values.size() / 2];
    };
    out = {pick(&Sample::serve_seconds), pick(&Sample::decode_ratio), pick(&Sample::reused_ratio)};
    return true;
  }

 private:
  std::map<std::string, std::vector<Sample>> samples_;
};

bool decode_into(const StoredAsset& asset, std::uint8_t* out, std::size_t size) {
  return BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &size, out) ==
         BROTLI_DECODER_RESULT_SUCCESS;
}

template <typename Work>
double timed(Work&& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void run_pair(benchmark::State& state, const StoredAsset& asset, std::size_t size) {
  const std::string url = "app://qingribu" + std::string(asset.path);
  std::vector<std::uint8_t> reused(size);
  double serve_total = 0, decode_total = 0, reused_total = 0;
  bool decoded = true;
  const auto serve = [&] {
    qingribu::AssetResponse response = qingribu::serve_asset(url);
    benchmark::DoNotOptimize(response.body.data());
  };
  const auto decode = [&] {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);  // uninitialised, like a body
    decoded &= decode_into(asset, out.get(), size);
    benchmark::DoNotOptimize(out.get());
  };
  const auto decode_reused = [&] {
    decoded &= decode_into(asset, reused.data(), size);
    benchmark::DoNotOptimize(reused.data());
  };
  bool serve_first = true;
  for (auto _ : state) {
    double serve_seconds;
    if (serve_first) {
      serve_seconds = timed(serve);
      decode_total += timed(decode);
      reused_total += timed(decode_reused);
    } else {
      reused_total += timed(decode_reused);
      decode_total += timed(decode);
      serve_seconds = timed(serve);
    }
    serve_first = !serve_first;
    serve_total += serve_seconds;
    state.SetIterationTime(serve_seconds);
  }
  if (!decoded) state.SkipWithError("stream does not decode");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["ratio"] = decode_total / serve_total;
  state.counters["ratio_reused"] = reused_total / serve_total;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, std::size_t>> assets;
  for (const StoredAsset& asset : qingribu::embedded_assets()) {
    const auto served = qingribu::brotli_decompress(asset.brotli);
    if (!served) {
      std::fprintf(stderr, "serve_bench: %s does not decode\n", std::string(asset.path).c_str());
      return 1;
    }
    const std::size_t size = served->size();
    assets.emplace_back(asset.path, size);
    benchmark::RegisterBenchmark(
        ("serve" + std::string(asset.path)).c_str(),
        [&asset, size](benchmark::State& state) { run_pair(state, asset, size); })
        ->UseManualTime()
        ->Repetitions(kRepetitions);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\nMedian of %d repetitions; ratio = serve throughput / decode throughput "
      "(goal >= 0.90)\n",
      kRepetitions);
  std::printf("%-34s %9s %11s %7s %13s\n", "asset", "served B", "serve MB/s", "ratio",
              "ratio reused");
  double product = 1, product_reused = 1, serve_total = 0, decode_total = 0, reused_total = 0;
  int count = 0;
  for (const auto& [path, size] : assets) {
    Sample s;
    if (!reporter.median("serve" + path, s)) continue;  // filtered out
    std::printf("%-34s %9zu %11.1f %7.2f %13.2f\n", path.c_str(), size,
                static_cast<double>(size) / s.serve_seconds / 1e6, s.decode_ratio, s.reused_ratio);
    product *= s.decode_ratio;
    product_reused *= s.reused_ratio;
    serve_total += s.serve_seconds;
    decode_total += s.serve_seconds * s.decode_ratio;
    reused_total += s.serve_seconds * s.reused_ratio;
    ++count;
  }
  if (count > 0) {
    std::printf("%-34s %9s %11s %7.2f %13.2f\n", "geometric mean of the ratios", "", "",
                std::pow(product, 1.0 / count), std::pow(product_reused, 1.0 / count));
    // Every asset requested once: the throughput ratio of serving the whole table.
    std::printf("%-34s %9s %11s %7.2f %13.2f\n", "all assets, one request each", "", "",
                decode_total / serve_total, reused_total / serve_total);
  }
  benchmark::Shutdown();
  return 0;
}
