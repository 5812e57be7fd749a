#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::mutex g_mutex;
Log::Capture* g_capture = nullptr;
FILE* g_file = nullptr;
bool g_quiet = false;
}  // namespace

void Log::Write(std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (!g_quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (g_file) {
    std::fprintf(g_file, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(g_file);
  }
  if (g_capture) g_capture->lines_.emplace_back(line);
}

void Log::SetFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  if (g_file) std::fclose(g_file);
  g_file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetQuiet(bool quiet) {
  std::lock_guard lock(g_mutex);
  g_quiet = quiet;
}

Log::Capture::Capture() {
  std::lock_guard lock(g_mutex);
  previous_ = g_capture;
  g_capture = this;
}

Log::Capture::~Capture() {
  std::lock_guard lock(g_mutex);
  g_capture = previous_;
}

bool Log::Capture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t Log::Capture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
