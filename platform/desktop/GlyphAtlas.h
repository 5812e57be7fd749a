// Text laid out from a glyph atlas made with stb_truetype: the font's glyphs of one pixel size are
// rasterised once into an atlas, and a string is composed from them into a coverage picture, one
// row per line of text. Knows nothing of GL: TextCache uploads what it composes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace desktop {

// A composed string: white text whose coverage (0 to 255) is the alpha, top row first.
struct TextPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;
};

class GlyphAtlas {
 public:
  // Reads a TrueType font file; nullptr (and *error) when it cannot be read or is no font.
  static std::unique_ptr<GlyphAtlas> Load(const std::string& path, std::string* error);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // Lays text out at a font size in pixels; lines break at '\n'. False for invalid UTF-8 or a text
  // with nothing to draw. Characters the atlas lacks take no room.
  bool Compose(const std::string& text, int pixelSize, TextPicture& out);
  // Atlases made so far, one per pixel size used.
  size_t atlases() const { return sizes_.size(); }

 private:
  struct Size;
  GlyphAtlas() = default;
  Size* SizeFor(int pixelSize);

  std::vector<unsigned char> font_;
  struct FontInfo;
  std::unique_ptr<FontInfo> info_;
  std::unordered_map<int, std::unique_ptr<Size>> sizes_;
};

}  // namespace desktop
