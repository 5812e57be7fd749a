/*
 * Forks a child that runs a test's function with its output sent to temporary files, then hands
 * the parent the exit code and both texts. When folders are to be read-only, the parent removes
 * their write permissions before the fork and restores them once the child has ended, and the
 * child gives up root before the function runs. A child that cannot be set up this way reports a
 * skip through an exit code and a marker on stderr, which the parent turns into a reason. The
 * function may end by replacing the child with another program, which inherits the redirected
 * output.
 */
#include "tests/support/ChildProcess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

extern char** environ;

namespace testing_support {
namespace {
namespace fs = std::filesystem;

constexpr int kSkipCode = 125;
constexpr const char* kSkipMarker = "RunInChild skipped: ";
bool g_withoutWriteAccess = false;  // in the child: it runs without write access

// Works only in the child, as it ends the process. The flush is needed because _exit does not
// write out stdio buffers, and without the marker the parent would see a plain exit code of 125.
[[noreturn]] void Skip(const std::string& why) {
  std::fprintf(stderr, "%s%s\n", kSkipMarker, why.c_str());
  std::fflush(stderr);
  _exit(kSkipCode);
}

// In the child: root becomes "nobody"; anyone else is stopped by the permissions alone.
void DropRoot() {
  if (geteuid() != 0) return;
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) Skip("there is no user nobody");
  // The user id must go last: once it is given up, the process no longer has the right to change
  // its groups. Clearing the extra groups keeps root's group rights from carrying over.
  if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
    Skip(std::string("cannot become nobody: ") + std::strerror(errno));
}

std::string ReadAll(FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Takes the write permissions off the folders and their files; the destructor gives them back.
class WriteProtection {
 public:
  explicit WriteProtection(const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
      // Covers the direct entries only, not what lies inside subfolders. Links are passed over
      // because changing permissions through one would alter its target, which may be elsewhere.
      for (const auto& entry : fs::directory_iterator(folder))
        if (!entry.is_symlink()) Protect(entry.path());
      Protect(folder);
    }
  }
  ~WriteProtection() {
    std::error_code ignored;
    for (const auto& [path, perms] : saved_) fs::permissions(path, perms, ignored);
  }
  WriteProtection(const WriteProtection&) = delete;
  WriteProtection& operator=(const WriteProtection&) = delete;

 private:
  void Protect(const fs::path& path) {
    const fs::perms perms = fs::status(path).permissions();
    saved_.emplace_back(path, perms);
    fs::permissions(path, perms & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
  }
  std::vector<std::pair<fs::path, fs::perms>> saved_;
};
}  // namespace

ChildRun RunInChild(const std::function<int()>& body, const std::vector<fs::path>& readOnly) {
  ChildRun run;
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  if (!out || !err) {
    run.err = "no temp file for the child's output";
    return run;
  }
  const WriteProtection protection(readOnly);
  std::fflush(stdout);  // or the child would write the parent's buffered lines again
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    if (!readOnly.empty()) {
      g_withoutWriteAccess = true;
      DropRoot();
      for (const fs::path& folder : readOnly)
        if (access(folder.c_str(), R_OK | X_OK) != 0) Skip("nobody cannot reach " + folder.string());
    }
    const int code = body();
    std::fflush(stdout);
    std::fflush(stderr);
    // Leaving by _exit skips destructors, so the child's copy of the protection does not give the
    // permissions back while the parent still relies on them.
    _exit(code);
  }
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  run.exitCode = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  const auto marker = run.err.find(kSkipMarker);
  // Both signs are required, so a function that itself returns 125 is not mistaken for a skip.
  if (run.exitCode == kSkipCode && marker != std::string::npos)
    run.skipped = run.err.substr(marker + std::strlen(kSkipMarker));
  return run;
}

int Exec(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  if (g_withoutWriteAccess && access(program.c_str(), X_OK) != 0) Skip("nobody cannot run " + program);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('='));
    // Comparing with the equals sign included keeps longer names apart: changing PATH leaves
    // PATH_EXTRA=1 alone.
    std::erase_if(environment, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers lead into the strings of environment, so the list must not change from here
  // until execve.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return 127;
}

}  // namespace testing_support
