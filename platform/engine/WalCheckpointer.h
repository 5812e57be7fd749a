// Moves the preference file's checkpoints (copying the journal back into the file, with two
// fsyncs) off the frame: a thread of its own, on a connection of its own, runs a passive
// checkpoint when the writer asks for one. A passive checkpoint never waits for the writer and the
// writer never waits for it, so a commit costs the same whether or not a checkpoint is running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

class WalCheckpointer {
 public:
  // Opens a second connection to the file at path (which must exist and be in WAL mode) and
  // starts the thread; null when either fails, and the writer then checkpoints by itself.
  static std::unique_ptr<WalCheckpointer> Start(const std::string& path);
  // Stops the thread after the checkpoint in progress, if any, and closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Asks for a checkpoint; returns at once. Requests while one is waiting or running fold into one.
  void Request();
  // Blocks until no checkpoint is asked for or running, or for at most `longest`; tests use it to
  // see what a checkpoint leaves.
  void WaitUntilIdle(std::chrono::microseconds longest = std::chrono::hours(1));

 private:
  explicit WalCheckpointer(sqlite3* db) : db_(db) {}
  void Run();

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  bool requested_ = false;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine
