// Text drawn from a glyph atlas of the DejaVu font (GlyphAtlas): each distinct string and size is
// composed once into a white texture (the colour is applied when drawing), kept while it is used and
// freed a while after its last use, so texts that do not change cost nothing per frame.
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
  static constexpr int kFramesKept = 90;  // an unused texture lives this many frames

  TextCache() = default;
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Reads the first font found; without one, texts draw nothing (and one line is logged).
  void Open();

  struct Texture {
    unsigned id = 0;
    int width = 0, height = 0;
  };
  // The texture of text at a font size in pixels, or nullptr for empty text or no font.
  const Texture* Get(const std::string& text, int pixelSize);
  // Frees the textures no frame has used for kFramesKept frames.
  void EndFrame();

  int rendered() const { return rendered_; }  // strings rendered since opening
  size_t cached() const { return entries_.size(); }

 private:
  struct Entry {
    Texture texture;
    uint64_t usedFrame = 0;
  };
  bool Render(const std::string& text, int pixelSize, Texture& out);

  bool opened_ = false;
  std::unique_ptr<GlyphAtlas> atlas_;
  TextPicture picture_;  // reused for composing
  std::vector<uint8_t> rgba_;
  std::unordered_map<std::string, Entry> entries_;  // key: size, a separator, the text
  std::string key_;                                 // reused for lookups
  uint64_t frame_ = 1;
  int rendered_ = 0;
};

}  // namespace desktop
