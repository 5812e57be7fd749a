// One SQLite preference file: opening and checking it, loading its rows (also from a file that
// cannot be written), writing one frame's changes in a single transaction, and keeping its
// journal within about a megabyte with checkpoints that run off the frame.
// SqlitePreferenceStore decides what a failure means for the game.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/CachedPreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferenceFile {
 public:
  using Values = std::map<std::string, CachedPreferenceStore::Value>;
  // Why an open failed. Only a damaged or foreign file is `corrupt` and may be moved aside; a lock,
  // a permission, a missing folder or something other than a file at its name leaves it alone.
  struct Failure {
    bool corrupt = false;
    std::string reason;
    int code = 0;  // SQLite's result code, when SQLite reported it
    // Only the journal beside the file is at fault: it is not a SQLite journal, or the file fails
    // its checks with it and passes them without it (a journal of another file). The file is sound.
    bool journal = false;
  };
  // What Open found: a file with its rows, or the failure. OpenReadOnly: rows without a file.
  struct Opened {
    std::unique_ptr<PreferenceFile> file;
    Values values;
    // keys whose row could not be read, with the reason; the store keeps them as present
    std::map<std::string, std::string> unreadable;
    int skippedRows = 0;  // rows without a key
    Failure failure;
    // OpenReadOnly: the rows were read and the file closed again; there is no file to write to.
    bool readOnly = false;
    // ...but not the journal a crash left beside the file, which could be neither read in place
    // nor copied: the rows are those of the journal's last checkpoint.
    bool journalUnread = false;
  };

  // Opens the file (creating it when absent), checks its integrity and schema, and loads every row.
  // Something other than a regular file at its name or its companions' is refused unopened.
  static Opened Open(const std::string& path);
  // Reads a file that cannot be written (a read-only folder or file, a full disk): checks it and
  // loads every row, creating, changing and moving nothing, then closes it; `readOnly` is set when
  // that worked. Where the journal or its index cannot be used, the file is read without them.
  static Opened OpenReadOnly(const std::string& path);
  ~PreferenceFile();
  PreferenceFile(const PreferenceFile&) = delete;
  PreferenceFile& operator=(const PreferenceFile&) = delete;

  // Writes the changes in one transaction. On failure nothing of them is on disk, `error` says why.
  bool Write(const std::vector<CachedPreferenceStore::Change>& changes, std::string& error);
  // Writes what is committed as a new database file at path (which must not exist yet), read as one
  // snapshot, so a checkpoint running meanwhile cannot tear it. False, with the reason, when not.
  bool CopyTo(const std::string& path, std::string& why);
  // Runs SQL text on this connection; false (with a log line) when it fails.
  bool Execute(const std::string& sql);
  // Moves the checkpoints to a thread of their own (the file at path is this one). Without it, or
  // when it cannot start, each commit that leaves the journal long checkpoints on the spot.
  void StartCheckpointer(const std::string& path);
  // The journal length, in pages, that asks for a checkpoint; tests shorten it.
  void SetCheckpointPages(int pages) { checkpointPages_ = pages; }
  // Blocks until the checkpoint asked for, if any, is done, or for at most `longest`.
  void WaitForCheckpoints(std::chrono::microseconds longest);

 private:
  class Checkpointer;
  explicit PreferenceFile(sqlite3* db);
  // One read-only attempt through a SQLite URI ("file:...?mode=ro"): the checks and the rows.
  static Opened ReadThrough(const std::string& uri);
  // Reads a private copy of the file and its journal, in the temp folder.
  static Opened ReadCopy(const std::string& path);
  bool PrepareStatements();
  bool Step(sqlite3_stmt* statement);
  bool WriteChange(const CachedPreferenceStore::Change& change);
  // Loads every row into out: its value, or why it cannot be read; SQLITE_OK or the failing code.
  int LoadRows(Opened& out);
  // After every commit: asks for a checkpoint once the journal holds checkpointPages_, and, when
  // the journal outgrows what the checkpointer keeps up with, waits for it (or runs one here).
  static int OnCommit(void* self, sqlite3* db, const char* name, int pages);

  sqlite3* db_ = nullptr;
  std::string lastError_;  // message of the last failed step
  // kept for reuse across frames
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  int checkpointPages_;
  int checkpointInCommitAt_ = 0;                // past the usual length: a commit's checkpoint did not help yet
  int journalAfterLastCommit_ = 0;              // pages
  std::unique_ptr<Checkpointer> checkpointer_;  // null: checkpoints run in the commit
};

}  // namespace engine
