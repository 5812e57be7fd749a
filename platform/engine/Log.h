// The engine's log: plain lines, no level or prefix. Lines go to stderr (and an optional file that
// is kept under a size limit); tests capture them with Log::Capture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
 public:
  // Writes one line. Safe from any thread.
  static void Write(std::string_view line);
  // Also appends every line to this file (empty path: stop). Used for the desktop game's log. A
  // file that cannot be opened or written (a full disk) is tried again at each line; the first
  // line it takes again is preceded by one that says how many lines are missing.
  static void SetFile(const std::string& path);
  // The size at which the file moves aside to NAME.1 and starts over (RotatingFile's default
  // until set); applies to the current file and to later ones.
  static void SetFileLimit(uintmax_t bytes);
  // Silences stderr output (the headless summary keeps stdout clean either way).
  static void SetQuiet(bool quiet);

  // While alive, collects every written line (in addition to the normal outputs).
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

   private:
    friend class Log;
    std::vector<std::string> lines_;
    Capture* previous_ = nullptr;
  };
};

}  // namespace engine
