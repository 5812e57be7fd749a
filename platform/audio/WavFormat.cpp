// RIFF/WAVE reading and writing, little-endian on any host: the chunks this game's sounds use
// ("fmt ", "data") and, written, "cue " with an "adtl" list of labels.
#include "platform/audio/WavFormat.h"

#include <fstream>
#include <iterator>

#include "platform/audio/SoundClip.h"
#include "platform/engine/Log.h"

namespace audio {
namespace {
// Reads mono 16-bit WAV files into samples and writes such files piece by piece. ReadWav walks the
// chunks of a file held in memory and stops at the first sample data. WavWriter starts with a
// header whose sizes are zero, appends samples while it collects cues, and on Close adds the cue
// tail and writes the header again with the real sizes. Integers are put together byte by byte, so
// the host's byte order plays no part.
constexpr uint16_t kPcm = 1;
constexpr uint32_t kHeaderBytes = 44;  // RIFF header, "fmt " chunk and the "data" chunk's header

// The bytes go through uint8_t because a signed char of 0x80 or more would spread its sign over
// the upper bits. The caller makes sure that four bytes exist at at. The bytes 22 56 00 00 (hex)
// give 22050.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// Must give exactly kHeaderBytes bytes, since Close writes it over the first one. The RIFF size
// leaves out the file's first 8 bytes: one second of sound without a tail has 44100 data bytes and
// a RIFF size of 44136.
std::string Header(uint32_t dataBytes, uint32_t tailBytes) {
  std::string h = "RIFF";
  Put32(h, kHeaderBytes - 8 + dataBytes + tailBytes);
  h += "WAVEfmt ";
  Put32(h, 16);
  Put16(h, kPcm);
  Put16(h, 1);  // mono
  Put32(h, kSampleRate);
  Put32(h, kSampleRate * 2);  // bytes a second
  Put16(h, 2);                // bytes a frame
  Put16(h, 16);               // bits a sample
  h += "data";
  Put32(h, dataBytes);
  return h;
}

// Accepts a null why. Callers discard the result with a comma and return their own empty value.
bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}
}  // namespace

std::optional<std::vector<int16_t>> ReadWav(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(why, "it cannot be opened"), std::nullopt;
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return Fail(why, "it is not a WAV file"), std::nullopt;
  bool formatSeen = false;
  // Each pass needs a whole 8-byte chunk header; fewer bytes left at the end are ignored.
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    // body cannot exceed b.size() here, so the subtraction does not wrap, whereas body + size
    // could where size_t has 32 bits.
    if (size > b.size() - body) return Fail(why, "its " + id + " chunk is cut short"), std::nullopt;
    if (id == "fmt ") {
      // The fields read below reach byte 15 of the body. A longer format chunk is accepted and its
      // extra bytes skipped.
      if (size < 16) return Fail(why, "its format chunk is cut short"), std::nullopt;
      const uint16_t format = U16(b, body), channels = U16(b, body + 2), bits = U16(b, body + 14);
      const uint32_t rate = U32(b, body + 4);
      if (format != kPcm || channels != 1 || bits != 16 || rate != kSampleRate)
        return Fail(why, "it is not 16-bit mono PCM at " + std::to_string(kSampleRate) + " Hz (format " +
                             std::to_string(format) + ", " + std::to_string(channels) + " channels, " +
                             std::to_string(bits) + " bits, " + std::to_string(rate) + " Hz)"),
               std::nullopt;
      formatSeen = true;
    } else if (id == "data") {
      if (!formatSeen) return Fail(why, "its samples come before their format"), std::nullopt;
      // An odd last byte is dropped. Chunks after the data, such as the cues WavWriter adds, are
      // not looked at.
      std::vector<int16_t> samples(size / 2);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(U16(b, body + 2 * i));
      return samples;
    }
    // A 5-byte body at offset 20 puts the next chunk at 26.
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return Fail(why, "it holds no samples"), std::nullopt;
}

std::unique_ptr<WavWriter> WavWriter::Create(const std::string& path, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Fail(why, "it cannot be written"), nullptr;
  // The sizes are not known yet; this holds the place that Close fills in.
  const std::string h = Header(0, 0);
  std::fwrite(h.data(), 1, h.size(), f);
  return std::unique_ptr<WavWriter>(new WavWriter(f, path));
}

WavWriter::~WavWriter() { Close(nullptr); }

void WavWriter::Append(std::span<const int16_t> samples) {
  if (closed_) return;
  // Samples beyond the limit are cut off, and full_ keeps the warning to one for the file.
  const int64_t room = kMaxFrames - frames_;
  if (static_cast<int64_t>(samples.size()) > room) {
    if (!full_) engine::Log::Warn("Audio file " + path_ + " is full; the rest of the run is left out of it");
    full_ = true;
    samples = samples.first(static_cast<size_t>(room));
  }
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (int16_t s : samples) Put16(bytes, static_cast<uint16_t>(s));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  frames_ += static_cast<int64_t>(samples.size());
}

void WavWriter::Cue(int64_t frame, std::string label) {
  if (!closed_) cues_.push_back({frame, std::move(label)});
}

// "cue " holds one point a sound, "LIST" "adtl" one "labl" (its name) for each point. A sound
// that would have started after the last frame (a coin still in flight) did not play.
void WavWriter::WriteTail() {
  std::erase_if(cues_, [this](const CuePoint& c) { return c.frame < 0 || c.frame >= frames_; });
  if (cues_.empty()) return;
  std::string cue = "cue ";
  // The size counts the 4-byte number of points and six 4-byte fields for each, so two cues give
  // 52.
  Put32(cue, static_cast<uint32_t>(4 + 24 * cues_.size()));
  Put32(cue, static_cast<uint32_t>(cues_.size()));
  std::string labels = "adtl";
  for (size_t i = 0; i < cues_.size(); ++i) {
    const auto id = static_cast<uint32_t>(i + 1);
    const auto frame = static_cast<uint32_t>(cues_[i].frame);
    Put32(cue, id);
    Put32(cue, frame);
    cue += "data";
    Put32(cue, 0);
    Put32(cue, 0);
    Put32(cue, frame);
    const std::string& text = cues_[i].label;
    labels += "labl";
    // The size covers the id, the text and its closing zero, but not the padding byte: "tap" gives
    // 8, while "coin" gives 9 and is padded to 10.
    Put32(labels, static_cast<uint32_t>(4 + text.size() + 1));
    Put32(labels, id);
    labels += text;
    labels.push_back('\0');
    if ((text.size() + 1) & 1) labels.push_back('\0');
  }
  std::string list = "LIST";
  Put32(list, static_cast<uint32_t>(labels.size()));
  const std::string tail = cue + list + labels;
  std::fwrite(tail.data(), 1, tail.size(), file_);
}

// closed_ is empty while the file is open and then holds the result, so a later call, the
// destructor's included, writes nothing and reports the same outcome.
bool WavWriter::Close(std::string* why) {
  if (!closed_) {
    WriteTail();
    const auto dataBytes = static_cast<uint32_t>(frames_ * 2);
    const long end = std::ftell(file_);
    // The tail's length is what lies beyond header and samples. With 22050 frames and one cue
    // "tap" the file ends at 44208, which leaves 64 bytes of tail.
    const std::string h = Header(dataBytes, static_cast<uint32_t>(end) - kHeaderBytes - dataBytes);
    // ferror also catches failed writes from Create, Append and WriteTail, which do not check
    // their own.
    const bool written = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size() &&
                         !std::ferror(file_);
    // fclose comes first in the condition so that the file is closed even when writing failed; it
    // can also fail itself while flushing.
    closed_ = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!*closed_) error_ = "writing " + path_ + " failed";
  }
  if (!*closed_ && why) *why = error_;
  return *closed_;
}

}  // namespace audio
