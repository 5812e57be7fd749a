// Runs a shell command line (a built executable with its arguments and redirections) and keeps
// what it printed on stdout with its exit status: the end-to-end tests read summaries and
// reports this way.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct CommandOutput {
  int status = -1;   // the exit status, or -1 when the command did not exit by itself
  std::string text;  // everything it printed on stdout
};

inline CommandOutput RunCommand(const std::string& command) {
  CommandOutput out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) out.text += buf.data();
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// The path of a built executable of app/ ("factory", "factory-sim").
inline std::string AppExe(const std::string& name) { return std::string(FACTORY_BUILD_DIR) + "/app/" + name; }

}  // namespace testsupport
