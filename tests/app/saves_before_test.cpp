// Saves written by an earlier build of the game (its prefs.db, dumped as SQL in saves-before/):
// each must still load to the very floor that build restored from it, so that a change of the
// game's insides never moves a player's progress.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/SaveAudit.h"

namespace {
using namespace saveaudit;

struct Before {
  const char* name;   // saves-before/NAME.sql: the bot and the seconds it played
  const char* floor;  // what that build's restart showed of it
};

// Restored by the build of commit 581deb8 (`factory --headless --scene MainScene --seconds 0.017`).
const Before kSaves[] = {
    {"greedy-120",
     R"({"factory":1,"money":126.0,"stands":2,"workers":[3,5,0,0,0,0],"prices":{"worker":118.0,"merge":290.0,"stand":3800.0}})"},
    {"greedy-1800",
     R"({"factory":2,"money":5652.065587141029,"stands":2,"workers":[0,4,2,1,0,0],"prices":{"worker":10469.22609880901,"merge":13124.847955717838,"stand":60000.0}})"},
    {"greedy-10800",
     R"({"factory":4,"money":794244.0141976262,"stands":3,"workers":[6,3,2,1,0,0],"prices":{"worker":8584955.607443996,"merge":12867497.9958018,"stand":120000000.0}})"},
    {"ads-3600",
     R"({"factory":3,"money":352974.6082185105,"stands":5,"workers":[1,0,0,1,0,1],"prices":{"worker":6959629.07072385,"merge":1049813.8935220612,"stand":1800000.0}})"},
    {"tapper-600",
     R"({"factory":1,"money":2300.0,"stands":2,"workers":[2,3,2,1,0,0],"prices":{"worker":346.0,"merge":3520.0,"stand":3800.0}})"},
    {"idle-900",
     R"({"factory":1,"money":5164.0,"stands":2,"workers":[7,1,0,0,0,0],"prices":{"worker":70.0,"merge":70.0,"stand":3800.0}})"},
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SavesBefore, EachLoadsToTheFloorTheBuildThatWroteItRestored) {
  for (const Before& b : kSaves) {
    SCOPED_TRACE(b.name);
    const std::filesystem::path dir = testing::TempDir() + "saves-before-" + std::to_string(getpid()) + "-" + b.name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
    const std::string sql =
        ReadText(std::filesystem::path(__FILE__).parent_path() / "saves-before" / (std::string(b.name) + ".sql"));
    ASSERT_FALSE(sql.empty());
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    const nlohmann::json restored = RestoredState(dir);
    ASSERT_TRUE(restored.is_object() && restored["factory"].is_number()) << "no summary line: " << restored.dump();
    const nlohmann::json want = nlohmann::json::parse(b.floor);
    for (const auto& [key, value] : want.items()) EXPECT_EQ(restored[key], value) << key;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
