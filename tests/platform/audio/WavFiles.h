// What the sound tests make and read: a temporary folder, WAV files of any form byte by byte,
// and the cue points of a written file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace audiotest {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("audio-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ignored;  // never throw while a failed test unwinds
    fs::remove_all(path, ignored);
  }
};

inline void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void Put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>(v >> 8));
}
inline uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

// The form of a PCM file; the defaults are the game's.
struct WavForm {
  uint16_t format = 1, channels = 1, bits = 16;
  uint32_t rate = 22050;
};

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string c = id;
  Put32(c, static_cast<uint32_t>(body.size()));
  return c + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
inline std::string FormatChunk(WavForm f) {
  std::string b;
  Put16(b, f.format);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * f.channels * f.bits / 8);
  Put16(b, static_cast<uint16_t>(f.channels * f.bits / 8));
  Put16(b, f.bits);
  return Chunk("fmt ", b);
}
inline std::string DataChunk(const std::vector<int16_t>& samples) {
  std::string b;
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return Chunk("data", b);
}
inline std::string Riff(const std::string& chunks) {
  std::string b = "RIFF";
  Put32(b, static_cast<uint32_t>(4 + chunks.size()));
  return b + "WAVE" + chunks;
}
inline std::string Wav(const std::vector<int16_t>& samples, WavForm form = {}) {
  return Riff(FormatChunk(form) + DataChunk(samples));
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The cue points of a WAV file with their labels, in the file's order: {frame, label}.
inline std::vector<std::pair<uint32_t, std::string>> CuesOf(const std::string& b) {
  std::vector<std::pair<uint32_t, std::string>> cues;
  std::vector<std::string> labels;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = Get32(b, at + 4);
    if (id == "cue ")
      for (uint32_t i = 0; i < Get32(b, at + 8); ++i) cues.emplace_back(Get32(b, at + 12 + 24 * i + 20), "");
    if (id == "LIST" && b.compare(at + 8, 4, "adtl") == 0)
      for (size_t p = at + 12; p + 8 <= at + 8 + size;) {
        const uint32_t n = Get32(b, p + 4);
        labels.push_back(b.substr(p + 12, n - 5));  // less the id and the closing NUL
        p += 8 + n + (n & 1);
      }
    at += 8 + size + (size & 1);
  }
  for (size_t i = 0; i < cues.size() && i < labels.size(); ++i) cues[i].second = labels[i];
  return cues;
}

}  // namespace audiotest
