#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/engine/RotatingFile.h"

namespace engine {
namespace {
std::mutex g_mutex;
Log::Capture* g_capture = nullptr;
// Never destroyed at exit: a service shutting down late may still write a line.
RotatingFile* g_file = nullptr;
uintmax_t g_fileLimit = RotatingFile::kDefaultLimit;
bool g_quiet = false;
uintmax_t g_lost = 0;  // lines the file refused since the last one it took

// A log that cannot be written has nowhere to say so at the time (a full disk, a file that cannot
// be opened yet): the lines it refuses are counted, and the first line it takes again is preceded
// by one that says how many are missing.
void WriteToFile(std::string_view line) {
  if (g_lost > 0 &&
      g_file->WriteLine(std::to_string(g_lost) + " log lines before this one could not be written to this file"))
    g_lost = 0;
  if (g_lost > 0 || !g_file->WriteLine(line)) ++g_lost;
}
}  // namespace

void Log::Write(std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (!g_quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (g_file) WriteToFile(line);
  if (g_capture) g_capture->lines_.emplace_back(line);
}

void Log::SetFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  delete g_file;
  g_file = nullptr;
  g_lost = 0;
  if (path.empty()) return;
  g_file = new RotatingFile(path, g_fileLimit);
  g_file->Open();  // one that cannot be opened yet is tried again at the next line
}

void Log::SetFileLimit(uintmax_t bytes) {
  std::lock_guard lock(g_mutex);
  g_fileLimit = bytes;
  if (g_file) g_file->SetLimit(bytes);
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
