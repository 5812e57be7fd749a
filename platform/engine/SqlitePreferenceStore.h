// The persistent preference store: one SQLite file, read into memory when opened, each frame's
// writes committed in one transaction, the journal checkpointed by a thread of its own. Opening
// never fails, a failing disk never loses a save, and saving resumes when the disk takes writes
// again.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/CachedPreferenceStore.h"

namespace engine {

class PreferenceFile;

class SqlitePreferenceStore : public CachedPreferenceStore {
 public:
  // Opens the store at path, creating the file and its folders. A damaged or foreign file is moved
  // aside and the store starts empty; a journal beside it that is damaged or another file's is
  // moved aside alone and the file's values are kept. A file that cannot be written (a read-only
  // folder or file) is read and left as it is: the run plays the saved values and keeps its own in
  // memory. A file that cannot even be read (a lock, a permission, a FIFO or a folder at its name)
  // is left alone and the store starts empty in memory. Each case writes one log line. A store
  // that could not open its file for writing (a full disk, a read-only folder) tries again now and
  // then, and saves the run's progress once it can, if the file still holds what the run started
  // from.
  static std::unique_ptr<SqlitePreferenceStore> Open(const std::string& path);
  ~SqlitePreferenceStore() override;

  const std::string& path() const { return path_; }
  // False while the file could not be opened for writing and nothing of this run reaches the disk.
  bool persistent() const { return file_ != nullptr; }
  bool savingUnavailable() const override { return !file_ || failing_; }
  bool CopyCommittedTo(const std::string& path, std::string& why) override;
  // Runs SQL on the store's own connection; tests cause real faults with it (PRAGMA
  // max_page_count, PRAGMA query_only). The game never calls it.
  bool ExecuteForTest(const std::string& sql);
  // The journal length in pages that asks for a checkpoint, shortened by tests so that checkpoints
  // run all the time; and a wait until the checkpoint asked for is done, to look at what it left.
  void SetCheckpointPagesForTest(int pages);
  void WaitForCheckpointsForTest(std::chrono::microseconds longest = std::chrono::hours(1));

 protected:
  bool WriteBatch(const std::vector<Change>& changes) override;

 private:
  // Commits without a file between two tries to open it for writing (a second or two of frames).
  static constexpr int kCommitsBetweenReopens = 100;

  SqlitePreferenceStore(std::string path, std::unique_ptr<PreferenceFile> file);
  // Opens the file for writing again, every kCommitsBetweenReopens commits that found none, and
  // keeps it when it holds exactly the values this run started from, so that the run's changes
  // (all still pending) land on the save they were made to. True when there is a file now.
  bool Reopen();

  std::string path_;
  std::unique_ptr<PreferenceFile> file_;  // null: memory only until Reopen succeeds
  bool failing_ = false;                  // the last commit failed; logged once until one works
  // without a file: what the run started from, and when to try again (never, once the file was
  // found to hold another save)
  std::map<std::string, Value> startValues_;
  std::map<std::string, std::string> startUnreadable_;
  int commitsUntilReopen_ = kCommitsBetweenReopens;
  bool reopenRefused_ = false;
};

}  // namespace engine
