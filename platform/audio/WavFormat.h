// The WAV files sound goes in and out of: reading a clip (16-bit mono PCM at kSampleRate, the one
// form content/sounds is made in), and writing a long stream as it is mixed, with a labelled cue
// point where each sound starts so that an audio editor shows what played when.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace audio {

// The samples of the WAV file at path; nullopt and why when it cannot be read or is in another
// form (another rate, stereo, 8-bit, compressed).
std::optional<std::vector<int16_t>> ReadWav(const std::string& path, std::string* why);

// A WAV file written as it grows: the header first, samples as they come, the cue points and the
// sizes when it is closed. A file that cannot be written says so once, through Close.
class WavWriter {
 public:
  // Frames one file holds at most (a 2 GB data chunk, over 13 hours): later samples are dropped.
  static constexpr int64_t kMaxFrames = int64_t{1} << 30;

  // Opens path for writing; nullptr and why when it cannot be.
  static std::unique_ptr<WavWriter> Create(const std::string& path, std::string* why);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void Append(std::span<const int16_t> samples);
  // Marks frame (from the start of the file) with a label; a mark past the last frame written by
  // Close is left out.
  void Cue(int64_t frame, std::string label);
  int64_t frames() const { return frames_; }
  // Writes the cue points and the sizes and closes the file; false and why when any write failed.
  // A second call returns the first one's answer.
  bool Close(std::string* why);

 private:
  WavWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  void WriteTail();

  std::FILE* file_;
  std::string path_;
  int64_t frames_ = 0;
  bool full_ = false;  // kMaxFrames reached: the rest is dropped, said once
  struct CuePoint {
    int64_t frame;
    std::string label;
  };
  std::vector<CuePoint> cues_;
  std::optional<bool> closed_;  // Close's answer, once it has run
  std::string error_;
};

}  // namespace audio
