// The look at a save's files before SQLite opens them: stat for what stands at each name, and the
// journal's 32-byte header read as SQLite's file format lays it out.
#include "platform/engine/SaveFileChecks.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {
namespace fs = std::filesystem;

const char* KindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block:
    case fs::file_type::character: return "a device";
    case fs::file_type::directory: return "a folder";
    default: return "something else";
  }
}

uint32_t BigEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}
}  // namespace

std::optional<NotAFile> FindNotAFile(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = path + suffix;
    std::error_code ignored;
    const fs::file_type type = fs::status(name, ignored).type();  // follows a symlink
    if (type == fs::file_type::not_found || type == fs::file_type::none || type == fs::file_type::regular) continue;
    return NotAFile{fs::path(name).filename().string() + " is " + KindName(type) + ", not a regular file",
                    *suffix != 0};
  }
  return std::nullopt;
}

std::optional<std::string> JournalHeaderFault(const std::string& path) {
  constexpr size_t kHeaderBytes = 32;
  constexpr uint32_t kMagic = 0x377f0682;  // the low bit says which byte order the checksums use
  constexpr uint32_t kVersion = 3007000;
  const std::string journal = path + "-wal";
  std::error_code error;
  const uintmax_t size = fs::is_regular_file(journal, error) ? fs::file_size(journal, error) : 0;
  if (error || size == 0) return std::nullopt;
  if (size < kHeaderBytes) return "its journal is cut off inside its header (" + std::to_string(size) + " bytes)";
  std::array<unsigned char, kHeaderBytes> header{};
  std::ifstream in(journal, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), kHeaderBytes)) return std::nullopt;  // SQLite says more
  const uint32_t pageSize = BigEndian32(&header[8]);
  const bool pageSizeFits = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  if ((BigEndian32(&header[0]) & ~1u) != kMagic || BigEndian32(&header[4]) != kVersion || !pageSizeFits)
    return std::string("its journal is not a SQLite journal");
  return std::nullopt;
}

}  // namespace engine
