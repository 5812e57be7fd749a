// The rotation kill test's victim: appends numbered lines of varying length to FOLDER/lines.log
// under a size limit, going on from the last line the files hold, like a game run after the one
// before it was killed. It never stops by itself; the test kills it.
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/RotatingFile.h"
#include "tests/platform/engine/rotating_lines.h"

namespace {
long NextNumber(const std::filesystem::path& file) {
  for (const auto& f : {file, engine::RotatingFile::PreviousOf(file)}) {
    const auto lines = rotatingtest::LinesOf(f);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
      if (const auto n = rotatingtest::NumberOf(*it)) return *n + 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Dies with the test that started it, even if that test crashed before its kill.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc != 3) {
    std::fprintf(stderr, "usage: rotating_writer_child FOLDER LIMIT\n");
    return 2;
  }
  const std::filesystem::path file = std::filesystem::path(argv[1]) / "lines.log";
  engine::RotatingFile out(file, std::strtoull(argv[2], nullptr, 10));
  if (!out.Open()) return 1;
  for (long n = NextNumber(file);; ++n)
    if (!out.WriteLine(rotatingtest::Line(n))) return 1;
}
