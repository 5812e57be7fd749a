// The game: a window, or headless with --headless.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine.h"
#include "platform/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
  double seconds = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
  }
  engine::World world;
  engine::HeadlessRunner runner(world);
  runner.RunSeconds(seconds);
  std::printf("{\"frames\":%lld}\n", static_cast<long long>(runner.framesRun()));
  return 0;
}
