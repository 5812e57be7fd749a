#include "platform/engine/WalCheckpointer.h"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <system_error>

namespace engine {
namespace {
// At most this many checkpoints a second: a writer that outpaces them (which the game never is)
// does not keep the disk busy with fsyncs, and the journal's own bound still holds.
constexpr auto kShortestGap = std::chrono::milliseconds(20);

// Copies the journal into the file; true when all of it was copied and no commit came meanwhile,
// so that the journal may start over. The first pass takes what was there when it began; commits
// during it are taken by the next, which is quick (nothing copied, no fsync) once none came.
bool CopyAll(sqlite3* db) {
  constexpr int kPasses = 3;
  int previous = -1;
  for (int pass = 0; pass < kPasses; ++pass) {
    int journal = 0, copied = 0;
    // Busy (the writer's own fallback checkpoint holds the lock) or failing: the journal stays
    // whole, the next request tries again.
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &journal, &copied) != SQLITE_OK) return false;
    if (copied != journal) return false;  // a reader still needs the older frames
    if (journal == previous) return journal > 0;
    previous = journal;
  }
  return false;
}

// Starts the journal over once the checkpoint has copied all of it. The first commit into a
// journal started over writes its header and syncs it, so that a power cut cannot mix old frames
// with new; made here, that fsync stays off the frame. The commit rewrites the schema version as
// it is. Busy (the game is committing this moment) or failing: the game's commit starts it over.
bool StartJournalOver(sqlite3* db) {
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* read = nullptr;
  std::string rewrite;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK && sqlite3_step(read) == SQLITE_ROW)
    rewrite = "PRAGMA user_version = " + std::to_string(sqlite3_column_int64(read, 0));
  sqlite3_finalize(read);
  const bool written = !rewrite.empty() && sqlite3_exec(db, rewrite.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  const bool committed = written && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return committed;
}
}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  // The checkpoint syncs the journal before it copies and the file before it lets the journal be
  // reused; closing must leave the final checkpoint to the writer's own connection.
  sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(db));
  try {
    checkpointer->thread_ = std::thread(&WalCheckpointer::Run, checkpointer.get());
  } catch (const std::system_error&) {
    return nullptr;  // closes the connection
  }
  return checkpointer;
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  sqlite3_close_v2(db_);
}

void WalCheckpointer::Request() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (requested_) return;
    requested_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::WaitUntilIdle(std::chrono::microseconds longest) {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait_for(lock, longest, [this] { return stopping_ || (!requested_ && !running_); });
}

void WalCheckpointer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    if (stopping_) break;
    requested_ = false;
    running_ = true;
    lock.unlock();
    const bool startedOver = CopyAll(db_) && StartJournalOver(db_);
    lock.lock();
    if (startedOver) requested_ = false;  // asked for by commits into the journal that is gone
    running_ = false;
    idle_.notify_all();
    wake_.wait_for(lock, kShortestGap, [this] { return stopping_; });
    if (stopping_) break;
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace engine
