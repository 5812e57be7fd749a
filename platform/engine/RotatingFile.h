// An append-only file of whole lines with a size limit: a line that would take the file past the
// limit first moves the full file aside to NAME.1 (replacing the one before) and starts a new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace engine {

class RotatingFile {
 public:
  static constexpr uintmax_t kDefaultLimit = uintmax_t{1} << 20;  // 1 MiB

  explicit RotatingFile(std::filesystem::path path, uintmax_t limit = kDefaultLimit);
  ~RotatingFile();
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Opens for appending, creating missing folders; the file's size is read once here and tracked
  // from then on. A line a killed run left cut short is ended first. False when it cannot be
  // opened.
  bool Open();
  // Appends the line and a newline in one write, moving the file aside first when the line would
  // take it past the limit; a kill at any moment leaves whole lines in the file and in NAME.1 (the
  // move is one rename). A line longer than the limit gets a file of its own. False on an error;
  // then the file holds none of the line. A file that is not open (its open failed, a rotation
  // lost it, it was closed) is opened first, so that a full disk costs only the lines it refused.
  bool WriteLine(std::string_view line);
  // Takes effect at the next line.
  void SetLimit(uintmax_t limit) { limit_ = limit; }
  void Close();

  bool isOpen() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  uintmax_t limit() const { return limit_; }
  // Where the full file goes: the path with ".1" appended.
  static std::filesystem::path PreviousOf(const std::filesystem::path& path);

 private:
  bool Rotate();
  void EndCutLine();
  void TakeBackCutLine(uintmax_t bytes);

  std::filesystem::path path_;
  uintmax_t limit_;
  int fd_ = -1;
  uintmax_t size_ = 0;  // bytes in the current file, as far as this writer knows
};

}  // namespace engine
