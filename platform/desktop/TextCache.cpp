// The glyph atlas texture, its shelves, and the cache of laid-out strings.
#include "platform/desktop/TextCache.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/desktop/Gl.h"
#include "platform/engine/Log.h"

namespace desktop {
namespace {
// Turns strings into glyph quads backed by one growing texture, keeping a copy of its pixels in
// memory. Get looks a string up by size and text; on a miss Render lays it out and Place finds or
// draws each glyph, filling shelves left to right and top to bottom. Open must run first with a GL
// context current, since it creates the texture and loads the font. EndFrame advances the clock
// that ages unused strings, while placed glyphs stay in the atlas.
constexpr int kWhiteBlock = 4;  // the white block's side, at the atlas's corner
constexpr int kPadding = 1;     // clear texels round each glyph, so filtering takes nothing of a neighbour

// Size goes in the high 32 bits and code point in the low: size 16 and code 65 give 0x1000000041.
// The casts through uint32_t stop a negative int from spreading its sign over the other half.
uint64_t SlotKey(int code, int pixelSize) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(pixelSize)) << 32) | static_cast<uint32_t>(code);
}
}  // namespace

// Deleting the texture needs the GL context, so the cache must go before the context does.
TextCache::~TextCache() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void TextCache::Open() {
  if (opened_) return;
  // Set before the font is looked for, so a failed search is not repeated or logged again.
  opened_ = true;
  // White everywhere, clear but for the block: a glyph's edge filters toward white, never grey.
  size_ = kFirstAtlasSize;
  rgba_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_) * 4, 255);
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 0;
  for (int y = 0; y < kWhiteBlock; ++y)
    for (int x = 0; x < kWhiteBlock; ++x)
      rgba_[(static_cast<size_t>(y) * static_cast<size_t>(size_) + static_cast<size_t>(x)) * 4 + 3] = 255;
  // The block takes the first shelf's corner, so glyphs there start at x = 5.
  shelfX_ = kWhiteBlock + kPadding;
  shelfHeight_ = kWhiteBlock;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
  for (const char* path : kFontPaths) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    std::string why;
    atlas_ = GlyphAtlas::Load(path, &why);
    if (!atlas_) engine::Log::Error("Text is not drawn: " + why);
    return;
  }
  engine::Log::Error("Text is not drawn: no DejaVu font found (install fonts-dejavu-core)");
}

const TextCache::Text* TextCache::Get(const std::string& text, int pixelSize) {
  if (text.empty() || !atlas_) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 256);
  key_.assign(std::to_string(pixelSize));
  // The separator keeps size 12 with "34" apart from size 123 with "4".
  key_.push_back('\x1f');
  key_.append(text);
  if (auto it = entries_.find(key_); it != entries_.end()) {
    it->second.usedFrame = frame_;
    return it->second.drawable ? &it->second.text : nullptr;
  }
  // Failures are stored too, so undrawable text is not laid out again on each call. The returned
  // pointer survives later insertions, until EndFrame erases the entry.
  Entry& e = entries_[key_];
  e.usedFrame = frame_;
  e.drawable = Render(text, pixelSize, e.text);
  return e.drawable ? &e.text : nullptr;
}

bool TextCache::Render(const std::string& text, int pixelSize, Text& out) {
  // Text with nothing to draw, or invalid UTF-8: drawn as nothing.
  if (!atlas_->Layout(text, pixelSize, layout_)) return false;
  ++rendered_;
  out.width = layout_.width;
  out.height = layout_.height;
  out.glyphs.clear();
  for (const TextLayout::Glyph& g : layout_.glyphs)
    if (const Slot* slot = Place(g.code, pixelSize, g.width, g.height))
      out.glyphs.push_back({static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.width),
                            static_cast<float>(g.height), static_cast<float>(slot->x), static_cast<float>(slot->y)});
  return true;
}

const TextCache::Slot* TextCache::Place(int code, int pixelSize, int width, int height) {
  const uint64_t key = SlotKey(code, pixelSize);
  if (auto it = slots_.find(key); it != slots_.end()) return &it->second;
  const int w = width + kPadding, h = height + kPadding;
  // A full row closes: after a shelf at y = 0 whose tallest glyph is 20, the next starts at y =
  // 21.
  if (shelfX_ + w > size_) shelfX_ = 0, shelfY_ += shelfHeight_ + kPadding, shelfHeight_ = 0;
  // Growing comes before the slot and pixel offsets are worked out, because both depend on size_.
  while (shelfY_ + h > size_ || w > size_)
    if (!Grow()) {
      if (!fullLogged_) engine::Log::Error("The glyph atlas is full: some glyphs are not drawn");
      fullLogged_ = true;
      return nullptr;
    }
  const Slot slot{shelfX_, shelfY_};
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, height);
  const GlyphPixels src = atlas_->Pixels(code, pixelSize);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgba_[(static_cast<size_t>(slot.y + y) * static_cast<size_t>(size_) + static_cast<size_t>(slot.x + x)) * 4 + 3] =
          src.first[static_cast<size_t>(y) * static_cast<size_t>(src.stride) + static_cast<size_t>(x)];
  Upload(slot.x, slot.y, width, height);
  return &(slots_[key] = slot);
}

bool TextCache::Grow() {
  if (size_ >= kLargestAtlasSize) return false;
  // Twice as wide and high; what is placed keeps its texels (quads name them in pixels).
  const int bigger = size_ * 2;
  std::vector<uint8_t> grown(static_cast<size_t>(bigger) * static_cast<size_t>(bigger) * 4, 255);
  for (size_t i = 3; i < grown.size(); i += 4) grown[i] = 0;
  // Copied row by row because the stride changes: texel (3, 1) moves from index 515 to 1027 when
  // 512 becomes 1024.
  for (int y = 0; y < size_; ++y)
    std::memcpy(&grown[static_cast<size_t>(y) * static_cast<size_t>(bigger) * 4],
                &rgba_[static_cast<size_t>(y) * static_cast<size_t>(size_) * 4], static_cast<size_t>(size_) * 4);
  rgba_ = std::move(grown);
  size_ = bigger;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The texture keeps its id but changes size, so pixel positions must be divided by the
  // atlasSize() read after the frame's last Get.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
  return true;
}

void TextCache::Upload(int x, int y, int width, int height) {
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The source is a rectangle inside the full atlas, so rows lie size_ texels apart. The setting
  // is global to the context and is put back to 0, or later uploads would read skewed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, size_);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                  &rgba_[(static_cast<size_t>(y) * static_cast<size_t>(size_) + static_cast<size_t>(x)) * 4]);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void TextCache::EndFrame() {
  ++frame_;
  // Sweeping every 30 frames means an unused layout goes 91 to 120 frames after its last use: one
  // used at frame 29 goes at 120, one used at 30 at 150.
  if (frame_ % 30 != 0) return;
  std::erase_if(entries_, [this](auto& entry) { return entry.second.usedFrame + kFramesKept < frame_; });
}

}  // namespace desktop
