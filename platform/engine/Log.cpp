/*
 * Sends each line to stderr, an optional file and the active capture, any of which may be off.
 * These settings are shared globals, and g_mutex is held wherever they are read or changed, so
 * each line meets one consistent set of them. Captures form a stack through previous_: only the
 * newest collects, and they must be destroyed in reverse order of creation.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/engine/RotatingFile.h"

namespace engine {
namespace {
std::mutex g_mutex;
Log::Capture* g_capture = nullptr;
// Never destroyed at exit: a service shutting down late may still write a line.
RotatingFile* g_file = nullptr;
uintmax_t g_fileLimit = RotatingFile::kDefaultLimit;
bool g_quiet = false;
}  // namespace

void Log::Write(std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (!g_quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (g_file) g_file->WriteLine(line);  // a log that cannot be written has nowhere to say so
  if (g_capture) g_capture->lines_.emplace_back(line);
}

void Log::SetFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  delete g_file;
  g_file = nullptr;
  if (path.empty()) return;
  auto file = std::make_unique<RotatingFile>(path, g_fileLimit);
  // Ownership moves to g_file only once the file is open; after a failed Open the old file is
  // already gone and g_file stays null.
  if (file->Open()) g_file = file.release();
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

// Counts lines, not occurrences: a line "aa" adds one for the fragment "a".
size_t Log::Capture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
