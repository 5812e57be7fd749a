// Opening the SQLite preference store with its fallbacks (a damaged file moved aside, a file that
// cannot be written read as it is, and opened for writing later when it can be), and committing
// frames: a failed commit keeps its changes pending and is retried by the next frame, with one log
// line per outage.
#include "platform/engine/SqlitePreferenceStore.h"

#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/MoveAside.h"
#include "platform/engine/PreferenceFile.h"

namespace engine {
namespace {
using Opened = PreferenceFile::Opened;

// A journal that cannot be used goes aside alone: the file keeps the progress it holds. Its index
// goes too (SQLite rebuilds one for the journal that follows).
Opened SetJournalAsideAndReopen(const std::string& path, Opened opened) {
  std::error_code error;
  const std::string movedTo = MoveAside(path + "-wal", error);
  if (movedTo.empty()) {
    opened.failure.reason += "; moving the journal aside failed: " + error.message();
    return opened;
  }
  std::filesystem::remove(path + "-shm", error);
  Log::Warn("Preferences file " + path + ": " + opened.failure.reason + "; moved the journal to " + movedTo +
            " and kept the saved preferences");
  return PreferenceFile::Open(path);
}

// A damaged or foreign file goes aside and a fresh one takes its place.
Opened MoveAsideAndReopen(const std::string& path, Opened opened) {
  std::error_code error;
  const std::string movedTo = MoveAside(path, error);
  if (movedTo.empty()) {
    opened.failure.reason += "; moving it aside failed: " + error.message();
    return opened;
  }
  Log::Warn("Preferences file " + path + " could not be read (" + opened.failure.reason + "); moved it to " + movedTo +
            " and started with empty preferences");
  return PreferenceFile::Open(path);
}

// A file that cannot be written may still be read: the player gets the saved game back.
Opened ReadWithoutWriting(const std::string& path, Opened opened) {
  Opened readable = PreferenceFile::OpenReadOnly(path);
  if (!readable.readOnly) {
    // What is wrong with the file says more than that it cannot be written.
    if (readable.failure.corrupt) opened.failure.reason = readable.failure.reason;
    return opened;
  }
  Log::Error("Preferences file " + path + " cannot be written (" + opened.failure.reason +
             "); playing the saved preferences read-only, progress is not being saved" +
             (readable.journalUnread
                  ? "; the journal a crash left beside it cannot be read, so its last commits are missing"
                  : ""));
  return readable;
}
}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::string& path) {
  std::error_code ignored;  // a folder that cannot be made shows up as the open's failure
  const auto folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

  Opened opened = PreferenceFile::Open(path);
  if (!opened.file && opened.failure.journal) opened = SetJournalAsideAndReopen(path, std::move(opened));
  if (!opened.file && opened.failure.corrupt)
    opened = MoveAsideAndReopen(path, std::move(opened));
  else if (!opened.file)
    opened = ReadWithoutWriting(path, std::move(opened));
  if (!opened.file && !opened.readOnly)
    Log::Error("Preferences file " + path + " cannot be used (" + opened.failure.reason +
               "); preferences are kept in memory for this run");
  if (opened.skippedRows > 0)
    Log::Warn("Preferences file " + path + ": skipped " + std::to_string(opened.skippedRows) +
              " entries without a key");

  // Only a file this run writes has a journal to checkpoint.
  if (opened.file) opened.file->StartCheckpointer(path);
  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(path, std::move(opened.file)));
  if (!store->file_) {
    store->startValues_ = opened.values;
    store->startUnreadable_ = opened.unreadable;
  }
  store->Seed(std::move(opened.values), std::move(opened.unreadable));
  return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(std::string path, std::unique_ptr<PreferenceFile> file)
    : path_(std::move(path)), file_(std::move(file)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

bool SqlitePreferenceStore::CopyCommittedTo(const std::string& path, std::string& why) {
  if (!file_) return why = "the save could not be opened for writing in this run", false;
  return file_->CopyTo(path, why);
}

bool SqlitePreferenceStore::ExecuteForTest(const std::string& sql) { return file_ && file_->Execute(sql); }

void SqlitePreferenceStore::SetCheckpointPagesForTest(int pages) {
  if (file_) file_->SetCheckpointPages(pages);
}

void SqlitePreferenceStore::WaitForCheckpointsForTest(std::chrono::microseconds longest) {
  if (file_) file_->WaitForCheckpoints(longest);
}

bool SqlitePreferenceStore::Reopen() {
  if (reopenRefused_ || --commitsUntilReopen_ > 0) return false;
  commitsUntilReopen_ = kCommitsBetweenReopens;
  Opened opened = PreferenceFile::Open(path_);
  if (!opened.file) return false;  // still not: quietly, the line when it stopped said it all
  // Another run, or the journal a crash left that this run could not read, changed the save: this
  // run's changes were made to another one and are kept off it.
  if (opened.values != startValues_ || opened.unreadable != startUnreadable_) {
    reopenRefused_ = true;
    Log::Error("Preferences file " + path_ + " can be written now but holds another save than this run started from; " +
               "leaving it as it is, progress is not being saved");
    return false;
  }
  file_ = std::move(opened.file);
  file_->StartCheckpointer(path_);
  startValues_.clear();
  startUnreadable_.clear();
  Log::Write("Preferences file " + path_ + " can be written again; saving the progress of this run");
  return true;
}

bool SqlitePreferenceStore::WriteBatch(const std::vector<Change>& changes) {
  if (!file_ && !Reopen()) return false;
  std::string error;
  if (!file_->Write(changes, error)) {
    if (!failing_)
      Log::Warn("Saving preferences to " + path_ + " failed (" + error +
                "); keeping the changes and retrying every frame");
    failing_ = true;
    return false;
  }
  if (failing_) Log::Write("Saving preferences to " + path_ + " works again");
  failing_ = false;
  return true;
}

}  // namespace engine
