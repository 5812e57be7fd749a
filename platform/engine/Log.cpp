#include "platform/engine/Log.h"

#include <array>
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
LogLevel g_threshold = LogLevel::Info;
bool g_verbose = false;
bool g_quiet = false;
uintmax_t g_lost = 0;  // lines the file refused since the last one it took
std::function<Log::TimePoint()> g_clock;

constexpr std::array<const char*, 4> kNames = {"debug", "info", "warn", "error"};

// A log that cannot be written has nowhere to say so at the time (a full disk, a file that cannot
// be opened yet): the lines it refuses are counted, and the first line it takes again is preceded
// by one that says how many are missing.
void WriteToFile(Log::TimePoint now, const std::string& line) {
  if (g_lost > 0 && g_file->WriteLine(Log::Stamped(
                        now, LogLevel::Warn,
                        std::to_string(g_lost) + " log lines before this one could not be written to this file")))
    g_lost = 0;
  if (g_lost > 0 || !g_file->WriteLine(line)) ++g_lost;
}

// Whether stderr shows a line that passed the threshold: a person at the terminal sees what went
// wrong, and everything only when asked.
bool ToStderr(LogLevel level) { return !g_quiet && (g_verbose || level >= LogLevel::Warn); }
}  // namespace

void Log::Debug(std::string_view line) { At(LogLevel::Debug, line); }
void Log::Write(std::string_view line) { At(LogLevel::Info, line); }
void Log::Warn(std::string_view line) { At(LogLevel::Warn, line); }
void Log::Error(std::string_view line) { At(LogLevel::Error, line); }

void Log::At(LogLevel level, std::string_view line) {
  std::lock_guard lock(g_mutex);
  if (g_capture) {
    g_capture->lines_.emplace_back(line);
    g_capture->levels_.push_back(level);
  }
  if (level < g_threshold) return;
  const bool toStderr = ToStderr(level);
  if (!toStderr && !g_file) return;
  // Read under the lock, so that the file's times never go back from one line to the next.
  const TimePoint now = g_clock ? g_clock() : std::chrono::system_clock::now();
  const std::string stamped = Stamped(now, level, line);
  if (toStderr) std::fprintf(stderr, "%s\n", stamped.c_str());
  if (g_file) WriteToFile(now, stamped);
}

void Log::SetThreshold(LogLevel least) {
  std::lock_guard lock(g_mutex);
  g_threshold = least;
}

void Log::SetVerbose(bool verbose) {
  std::lock_guard lock(g_mutex);
  g_verbose = verbose;
}

void Log::SetQuiet(bool quiet) {
  std::lock_guard lock(g_mutex);
  g_quiet = quiet;
}

void Log::SetClock(std::function<TimePoint()> clock) {
  std::lock_guard lock(g_mutex);
  g_clock = std::move(clock);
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

std::string Log::Stamped(TimePoint time, LogLevel level, std::string_view line) {
  using namespace std::chrono;
  const auto ms = floor<milliseconds>(time);
  const auto day = floor<days>(ms);
  const year_month_day date(day);
  const hh_mm_ss clock(ms - day);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  std::string out = stamp;
  out += NameOf(level);
  out += ' ';
  out += line;
  return out;
}

const char* Log::NameOf(LogLevel level) { return kNames[static_cast<size_t>(level)]; }

std::optional<LogLevel> Log::LevelNamed(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<LogLevel>(i);
  return std::nullopt;
}

std::vector<std::string> Log::LevelNames() { return {kNames.begin(), kNames.end()}; }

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

std::optional<LogLevel> Log::Capture::LevelOf(std::string_view fragment) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].find(fragment) != std::string::npos) return levels_[i];
  return std::nullopt;
}

}  // namespace engine
