// The engine's log: one line per event, written as "TIME LEVEL TEXT" (an ISO-8601 UTC time with
// milliseconds, then debug, info, warn or error) to stderr and an optional file that is kept under a
// size limit; tests capture the bare text with Log::Capture.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How much a line matters, least first: debug is for tracing the game's play, info for ordinary
// events, warn for a failure the game goes on past with a fallback, error for a feature lost for
// the rest of the run.
enum class LogLevel { Debug, Info, Warn, Error };

class Log {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // One line at each level. Safe from any thread.
  static void Debug(std::string_view line);
  static void Write(std::string_view line);  // info
  static void Warn(std::string_view line);
  static void Error(std::string_view line);
  static void At(LogLevel level, std::string_view line);

  // Lines below this level are written nowhere (captures still see them); info until set.
  static void SetThreshold(LogLevel least);
  // False (the default): stderr carries only warnings and errors. True: every line the threshold
  // lets through, as the file does.
  static void SetVerbose(bool verbose);
  // Silences stderr output whatever the level (the headless summary keeps stdout clean either way).
  static void SetQuiet(bool quiet);
  // The clock of the lines' times (tests fix it); an empty function restores the system clock.
  static void SetClock(std::function<TimePoint()> clock);

  // Also appends every line to this file (empty path: stop). Used for the desktop game's log. A
  // file that cannot be opened or written (a full disk) is tried again at each line; the first
  // line it takes again is preceded by one that says how many lines are missing.
  static void SetFile(const std::string& path);
  // The size at which the file moves aside to NAME.1 and starts over (RotatingFile's default
  // until set); applies to the current file and to later ones.
  static void SetFileLimit(uintmax_t bytes);

  // The line as the outputs show it: "2027-01-03T08:00:00.123Z info TEXT".
  static std::string Stamped(TimePoint time, LogLevel level, std::string_view line);
  // "debug", "info", "warn", "error"; LevelNamed is its inverse, nullopt for any other name.
  static const char* NameOf(LogLevel level);
  static std::optional<LogLevel> LevelNamed(std::string_view name);
  // The names in order, least first (for options that take a level).
  static std::vector<std::string> LevelNames();

  // While alive, collects the text of every line at every level, whatever the threshold (in
  // addition to the normal outputs).
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<LogLevel>& levels() const { return levels_; }  // one a line, in step with lines()
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    // The level of the first line holding fragment; nullopt when no line does.
    std::optional<LogLevel> LevelOf(std::string_view fragment) const;
    void Clear() {
      lines_.clear();
      levels_.clear();
    }

   private:
    friend class Log;
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
    Capture* previous_ = nullptr;
  };
};

}  // namespace engine
