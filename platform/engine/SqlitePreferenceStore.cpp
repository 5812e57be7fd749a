// Opening the SQLite preference store with its fallbacks, and committing frames: a failed commit
// keeps its changes pending and is retried by the next frame, with one log line per outage.
#include "platform/engine/SqlitePreferenceStore.h"

#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/MoveAside.h"
#include "platform/engine/PreferenceFile.h"

namespace engine {

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
  std::error_code ignored;  // a folder that cannot be made shows up as the open's failure
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

  PreferenceFile::Opened opened = PreferenceFile::Open(path);
  if (!opened.file && opened.failure.corrupt) {
    std::error_code error;
    const std::string movedTo = MoveAside(path, error);
    if (!movedTo.empty()) {
      Log::Write("Preferences file " + path + " could not be read (" + opened.failure.reason + "); moved it to " +
                 movedTo + " and started with empty preferences");
      opened = PreferenceFile::Open(path);
    } else {
      opened.failure.reason += "; moving it aside failed: " + error.message();
    }
  }
  if (!opened.file)
    Log::Write("Preferences file " + path + " cannot be used (" + opened.failure.reason +
               "); preferences are kept in memory for this run");
  if (opened.skippedRows > 0)
    Log::Write("Preferences file " + path + ": skipped " + std::to_string(opened.skippedRows) +
               " entries without a key");

  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(path, std::move(opened.file)));
  store->Seed(std::move(opened.values), std::move(opened.unreadable));
  return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, std::unique_ptr<PreferenceFile> file)
    : path_(std::move(path)), file_(std::move(file)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

bool SqlitePreferenceStore::ExecuteForTest(const std::string& sql) { return file_ && file_->Execute(sql); }

bool SqlitePreferenceStore::WriteBatch(const std::vector<Change>& changes) {
  if (!file_) return false;
  std::string error;
  if (!file_->Write(changes, error)) {
    if (!failing_)
      Log::Write("Saving preferences to " + path_ + " failed (" + error +
                 "); keeping the changes and retrying every frame");
    failing_ = true;
    return false;
  }
  if (failing_) Log::Write("Saving preferences to " + path_ + " works again");
  failing_ = false;
  return true;
}

}  // namespace engine
