// A fresh folder per preference-store test, and a second SQLite connection that shows what is
// really on disk, independent of the store's memory.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/engine/SqlitePreferenceStore.h"

namespace prefstest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Another connection to the same file, opened read-only; what it reads is what survived on disk.
class DiskView {
 public:
  explicit DiskView(const fs::path& file) { sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~DiskView() { sqlite3_close_v2(db_); }
  DiskView(const DiskView&) = delete;
  DiskView& operator=(const DiskView&) = delete;

  // The stored value of key as text, or nothing when the key is not on disk.
  std::optional<std::string> Value(const std::string& key) {
    std::optional<std::string> out;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out = text ? text : "";
    }
    sqlite3_finalize(s);
    return out;
  }
  // The first row of a one-column query ("PRAGMA integrity_check").
  std::string Query(const std::string& sql) {
    std::string out = "(error)";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out = text ? text : "";
    }
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Runs SQL on a read-write connection of its own (to author files the store did not write).
inline void ExecuteOn(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
  sqlite3_free(message);
  sqlite3_close(db);
}

// The threads this process runs now: a forked child starts with one, or two under ThreadSanitizer,
// which starts its helper thread again in the child.
inline int ThreadCount() {
  int threads = 0;
  for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++threads;
  return threads;
}

struct PrefsFolder : ::testing::Test {
  fs::path folder;
  fs::path file;

  void SetUp() override {
    static int counter = 0;
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests are named "Case/0"
    folder = fs::temp_directory_path() /
             ("prefs-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / "prefs.db";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  std::unique_ptr<engine::SqlitePreferenceStore> Open() { return engine::SqlitePreferenceStore::Open(file.string()); }
};

}  // namespace prefstest
