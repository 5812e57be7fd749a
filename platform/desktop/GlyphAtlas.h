// Text laid out with stb_truetype: each glyph of each pixel size is measured when a text first uses
// it and rasterised when it is first drawn, once; a string is laid out from them glyph by glyph, or
// composed into a coverage picture, one row per line of text. Knows nothing of GL: TextCache draws
// the glyphs into its texture.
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

// A string laid out glyph by glyph: where each glyph's picture goes in the string's picture of
// width x height (pixels, top row first).
struct TextLayout {
  struct Glyph {
    int code = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  int width = 0, height = 0;
  std::vector<Glyph> glyphs;  // those with pixels to draw
};

// A glyph's coverage in its size's atlas: height rows of width bytes, stride apart.
struct GlyphPixels {
  const uint8_t* first = nullptr;
  int width = 0, height = 0, stride = 0;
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
  // The same layout, glyph by glyph, for drawing each from a shared atlas; false as Compose.
  bool Layout(const std::string& text, int pixelSize, TextLayout& out);
  // The coverage of a glyph Layout placed at that size.
  GlyphPixels Pixels(int code, int pixelSize);
  // Sizes measured so far, one per pixel size used.
  size_t atlases() const { return sizes_.size(); }

 private:
  struct Glyph;
  struct Size;
  GlyphAtlas() = default;
  Size* SizeFor(int pixelSize);
  // The glyph of a code point the game's texts use at that size; nullptr for any other.
  Glyph* GlyphFor(Size& size, int code);

  std::vector<unsigned char> font_;
  struct FontInfo;
  std::unique_ptr<FontInfo> info_;
  std::unordered_map<int, std::unique_ptr<Size>> sizes_;
};

}  // namespace desktop
