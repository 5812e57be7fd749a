// Running a piece of a test in a child process, optionally as a user who may not write to given
// folders. chmod alone does not stop root (the tests run as root in CI): a root child becomes the
// user "nobody" as well.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildRun {
  int exitCode = -1;     // -1 when the child died of a signal
  std::string out, err;  // what it wrote to stdout and stderr
  // Not empty when the child could not be made to run without write access (no user "nobody", a
  // folder it cannot reach); the test should skip with this reason.
  std::string skipped;
};

// Runs body in a forked child and returns body's result as the exit code. While it runs, the
// folders in readOnly and their files lose their write permissions (they get them back after), and
// a child started by root runs as "nobody", who owns none of them.
ChildRun RunInChild(const std::function<int()>& body, const std::vector<std::filesystem::path>& readOnly = {});

// For a body: replaces the child with program (an absolute path) run with args, in this process's
// environment changed by env: "NAME=value" sets NAME, a plain "NAME" removes it. 127 if it fails.
int Exec(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env = {});

}  // namespace testing_support
