// Size-limited line files: the size is tracked per write rather than asked of the file system, and
// the full file moves aside by a rename, which is atomic, so no line is ever split between files.
// A write the disk refuses (a full disk) takes back what it wrote of its line, and the file is
// opened again at the next line when it was lost, so writing resumes once there is room.
#include "platform/engine/RotatingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace engine {
namespace {
// Read access only serves ending a cut line, so a file we may only write still opens.
int OpenForAppend(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return fd >= 0 || errno != EACCES ? fd : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

// Writes all of data, going on after a partial write or a signal.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

RotatingFile::RotatingFile(std::filesystem::path path, uintmax_t limit) : path_(std::move(path)), limit_(limit) {}

RotatingFile::~RotatingFile() { Close(); }

std::filesystem::path RotatingFile::PreviousOf(const std::filesystem::path& path) {
  std::filesystem::path previous = path;
  previous += ".1";
  return previous;
}

bool RotatingFile::Open() {
  if (isOpen()) return true;
  std::error_code ignored;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);
  fd_ = OpenForAppend(path_);
  if (fd_ < 0) return false;
  struct stat st {};
  size_ = ::fstat(fd_, &st) == 0 ? static_cast<uintmax_t>(st.st_size) : 0;
  EndCutLine();
  return true;
}

// A run killed in the middle of a write may have left part of a line; ending it keeps this run's
// first line from being glued to it.
void RotatingFile::EndCutLine() {
  char last = '\n';
  if (size_ == 0 || ::pread(fd_, &last, 1, static_cast<off_t>(size_ - 1)) != 1 || last == '\n') return;
  if (WriteAll(fd_, "\n", 1)) ++size_;
}

void RotatingFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RotatingFile::WriteLine(std::string_view line) {
  if (!isOpen() && !Open()) return false;
  const uintmax_t bytes = line.size() + 1;
  if (size_ > 0 && size_ + bytes > limit_ && !Rotate()) return false;
  std::string text;
  text.reserve(bytes);
  text.append(line).push_back('\n');
  if (!WriteAll(fd_, text.data(), text.size())) {
    TakeBackCutLine(bytes);
    return false;
  }
  size_ += bytes;
  return true;
}

// The file ends where this writer's last whole line ended, plus what the refused write got in of
// its line: that part is cut off again, so that the next line does not join it. Where the file's
// end is not as expected (another writer appended meanwhile), it is closed instead, and opening it
// again ends the cut line as it ends one a killed run left.
void RotatingFile::TakeBackCutLine(uintmax_t bytes) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    const auto end = static_cast<uintmax_t>(st.st_size);
    if (end == size_) return;
    if (end > size_ && end < size_ + bytes && ::ftruncate(fd_, static_cast<off_t>(size_)) == 0) return;
  }
  Close();
}

// The full file becomes NAME.1 and a new file is opened. Where the rename is refused (a folder
// that lets us write the file but not rename in it), the file starts over in place instead: the
// limit holds either way.
bool RotatingFile::Rotate() {
  if (::rename(path_.c_str(), PreviousOf(path_).c_str()) == 0) {
    Close();
    fd_ = OpenForAppend(path_);
    size_ = 0;
    return isOpen();
  }
  if (::ftruncate(fd_, 0) != 0) return false;
  size_ = 0;
  return true;
}

}  // namespace engine
