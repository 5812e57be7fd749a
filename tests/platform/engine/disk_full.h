// A full disk for a test, without root: while a FileSizeLimit lives, no write of this process may
// reach past a given offset of any file (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails
// with EFBIG instead of killing the process), as writes fail on a disk without room. For a child
// process only (testing_support::RunInChild): the limit covers every file the process writes, its
// stdout and stderr too, so a child prints its findings after Lift.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace disktest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // The disk has room again.
  void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

}  // namespace disktest
