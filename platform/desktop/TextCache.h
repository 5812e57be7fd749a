// Text drawn from one glyph atlas of the DejaVu font (GlyphAtlas): every glyph of every size used
// is drawn once into a single texture, and a string is a row of glyph quads cut from it, so that
// the texts and the panels of a frame go out in one draw call. Each distinct string and size is laid
// out once and kept while it is used, then dropped a while after its last use; texts that do not
// change cost nothing per frame. The atlas also holds a white block the panels are filled from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/GlyphAtlas.h"

namespace desktop {

class TextCache {
 public:
  // Fonts looked for, in order; the bold face reads best over the scene. The web build packs it
  // with the content.
  static constexpr const char* kFontPaths[] = {
      FACTORY_CONTENT_DIR "/fonts/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  static constexpr int kFramesKept = 90;  // an unused text's layout lives this many frames
  // The atlas starts this wide and high and doubles while glyphs do not fit, up to the largest.
  static constexpr int kFirstAtlasSize = 512, kLargestAtlasSize = 4096;

  TextCache() = default;
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Makes the atlas texture and reads the first font found; without one, texts draw nothing (and
  // one line is logged) while panels still fill from the atlas's white block.
  void Open();

  // A laid-out string: its picture's size and, for each glyph, where it goes in that picture and
  // where it is in the atlas, both in pixels with the top row first.
  struct Glyph {
    float x, y, width, height;
    float atlasX, atlasY;
  };
  struct Text {
    int width = 0, height = 0;
    std::vector<Glyph> glyphs;
  };
  // The text at a font size in pixels, or nullptr for empty text or no font.
  const Text* Get(const std::string& text, int pixelSize);
  // Drops the layouts no frame has used for kFramesKept frames.
  void EndFrame();

  unsigned atlasTexture() const { return texture_; }
  int atlasSize() const { return size_; }
  // A texel of the atlas's white block, in pixels: what a panel samples.
  static constexpr float kWhiteX = 2, kWhiteY = 2;

  int rendered() const { return rendered_; }  // strings laid out since opening
  size_t cached() const { return entries_.size(); }
  size_t glyphs() const { return slots_.size(); }  // glyphs in the atlas

 private:
  struct Entry {
    Text text;
    bool drawable = false;
    uint64_t usedFrame = 0;
  };
  struct Slot {
    int x = 0, y = 0;
  };
  bool Render(const std::string& text, int pixelSize, Text& out);
  // Where the glyph is in the atlas, drawing it there first; nullptr when it does not fit.
  const Slot* Place(int code, int pixelSize, int width, int height);
  bool Grow();
  void Upload(int x, int y, int width, int height);

  bool opened_ = false;
  std::unique_ptr<GlyphAtlas> atlas_;
  TextLayout layout_;  // reused for laying out
  unsigned texture_ = 0;
  int size_ = 0;
  std::vector<uint8_t> rgba_;                       // the atlas as uploaded, size_ x size_
  std::unordered_map<uint64_t, Slot> slots_;        // key: size and code point
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;   // the shelf glyphs are placed on now
  std::unordered_map<std::string, Entry> entries_;  // key: size, a separator, the text
  std::string key_;                                 // reused for lookups
  uint64_t frame_ = 1;
  int rendered_ = 0;
  bool fullLogged_ = false;
};

}  // namespace desktop
