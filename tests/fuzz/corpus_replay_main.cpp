// Runs a fuzz target's entry point on every file of its corpus folder, without libFuzzer, so that
// the stored inputs guard every test run (and the sanitizer run) with no clang or fuzzing session.
// Fails when the folder is missing or empty; a target that finds a fault aborts on its own.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  std::error_code error;
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<uint8_t> input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++replayed;
  }
  if (error || replayed == 0) {
    std::fprintf(stderr, "no corpus in %s%s%s\n", argv[1], error ? ": " : "", error ? error.message().c_str() : "");
    return 1;
  }
  std::printf("%zu inputs replayed from %s\n", replayed, argv[1]);
  return 0;
}
