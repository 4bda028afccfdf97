// The host's backup store against the table of backup rules that the web edition's store runs too
// (tests/fixtures/backup-rules.json): what is kept, which ids are given and accepted, which texts
// are taken. One table for both, so the two stores cannot drift apart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "core/backup_store.h"
#include "temp_folder.h"

namespace qingribu {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::system_clock;

const std::string kExport = R"({"_type":"qingribu_settings_export","_v":1})";

const json& rules() {
  static const json table = [] {
    std::ifstream in(fs::path(QINGRIBU_FIXTURES_DIR) / "backup-rules.json", std::ios::binary);
    return json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  }();
  return table;
}

system_clock::time_point at_ms(std::int64_t ms) {
  return system_clock::time_point(std::chrono::milliseconds(ms));
}

// A store in a fresh folder holding a backup of each of `ids`, its clock at `ms`.
struct StoreAt {
  explicit StoreAt(std::int64_t ms, const json& ids = json::array()) : now(at_ms(ms)) {
    fs::create_directories(store.folder());
    for (const json& id : ids) {
      std::ofstream(store.folder() / (id.get<std::string>() + ".json"), std::ios::binary)
          << kExport;
    }
    // Each file's time is when the store would have written it: the time its name says (the
    // store rotates by the files' times).
    for (const BackupEntry& entry : store.list()) {
      fs::last_write_time(store.folder() / entry.name,
                          fs::file_time_type::clock::from_sys(at_ms(entry.time_ms)));
    }
  }
  std::set<std::string> ids() const {
    std::set<std::string> found;
    for (const BackupEntry& entry : store.list()) found.insert(entry.id.value_or("(not named)"));
    return found;
  }
  testing_support::TempFolder data;
  system_clock::time_point now;
  BackupStore store{data.path() / "backups", [this] { return now; }};
};

TEST(BackupRulesTable, NumbersKept) {
  EXPECT_EQ(BackupStore::kKeptDaily, rules()["keptDaily"].get<std::size_t>());
  EXPECT_EQ(BackupStore::kKeptBeforeOperation, rules()["keptBeforeOperation"].get<std::size_t>());
}

TEST(BackupRulesTable, ReasonsAndIds) {
  for (const json& reason : rules()["reasons"]["valid"]) {
    EXPECT_TRUE(BackupStore::is_valid_reason(reason.get<std::string>())) << reason;
  }
  for (const json& reason : rules()["reasons"]["invalid"]) {
    EXPECT_FALSE(BackupStore::is_valid_reason(reason.get<std::string>())) << reason;
  }
  for (const json& c : rules()["ids"]["valid"]) {
    const std::string id = c["id"];
    EXPECT_TRUE(BackupStore::is_valid_id(id)) << id;
    StoreAt at(0, json::array({id}));
    const std::vector<BackupEntry> listed = at.store.list();
    ASSERT_EQ(listed.size(), 1u) << id;
    EXPECT_EQ(listed[0].id, id);
    EXPECT_EQ(listed[0].time_ms, c["timeMs"].get<std::int64_t>()) << id;
    EXPECT_EQ(listed[0].reason, c["reason"].get<std::string>()) << id;
  }
  StoreAt empty(0);
  for (const json& id : rules()["ids"]["invalid"]) {
    EXPECT_FALSE(BackupStore::is_valid_id(id.get<std::string>())) << id;
    EXPECT_THROW(empty.store.read(id.get<std::string>()), BackupError) << id;
  }
}

TEST(BackupRulesTable, IdGivenToANewBackup) {
  for (const json& c : rules()["given"]) {
    StoreAt at(c["timeMs"].get<std::int64_t>(), c["taken"]);
    if (c["id"].is_null()) {
      EXPECT_THROW(at.store.write(c["reason"].get<std::string>(), kExport), BackupError) << c;
    } else {
      EXPECT_EQ(at.store.write(c["reason"].get<std::string>(), kExport).id,
                c["id"].get<std::string>());
    }
  }
}

TEST(BackupRulesTable, RotatedOutByANewBackup) {
  for (const json& c : rules()["rotations"]) {
    const std::string written = c["written"];
    // The written id's own time and reason: the store gives it that id.
    StoreAt probe(0, json::array({written}));
    const BackupEntry taken = probe.store.list().at(0);
    StoreAt at(taken.time_ms, c["present"]);
    EXPECT_EQ(at.store.write(taken.reason, kExport).id, written) << c["name"];
    std::set<std::string> expected(c["present"].begin(), c["present"].end());
    expected.insert(written);
    for (const json& id : c["removed"]) expected.erase(id.get<std::string>());
    EXPECT_EQ(at.ids(), expected) << c["name"];
  }
}

TEST(BackupRulesTable, SettingsExportsTaken) {
  for (const json& c : rules()["exports"]) {
    StoreAt at(0);
    const std::string text = c["text"];
    if (c["marked"].get<bool>()) {
      EXPECT_NO_THROW(at.store.write("daily", text)) << text;
    } else {
      EXPECT_THROW(at.store.write("daily", text), BackupError) << text;
    }
  }
}

}  // namespace
}  // namespace qingribu
