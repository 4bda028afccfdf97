# Serving throughput of the embedded assets against the bare Brotli decode (bench/serve_bench).
find_package(benchmark REQUIRED)

add_executable(serve_bench "${CMAKE_CURRENT_LIST_DIR}/serve_bench.cpp")
target_link_libraries(serve_bench PRIVATE qingribu_core PkgConfig::BROTLI benchmark::benchmark)
