// stb_truetype measures and draws each glyph on demand; composing copies them into place.
#include "platform/desktop/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace desktop {
namespace {
// What the game's texts use: ASCII, Latin-1, typographic punctuation and a few signs.
struct Range {
  int first, count;
};
// Each entry is a first code point and a count, so {32, 95} covers 32 to 126. GlyphFor refuses
// whatever lies outside, control characters included.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2013, 20}, {0x20ac, 1}, {0x2190, 4}};

// Decodes UTF-8 into code points; false for a malformed sequence.
bool Decode(const std::string& text, std::vector<int>& out) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of bytes that follow: 0xE2 >> 4 is 14, so two. A
    // stray continuation byte matches no pattern and gets -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
    // Keeps the lead byte's payload bits, then the loop adds six per following byte. For E2 82 AC:
    // 0xE2 & 0x0F is 2, then 0x82, then 0x20AC.
    int cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}
}  // namespace

// stb's font info points into font_ rather than copying it, so font_ must stay unchanged for as
// long as the atlas lives.
struct GlyphAtlas::FontInfo {
  stbtt_fontinfo info;
};

// A glyph at one size, measured when a text first uses it and drawn when it is first drawn, as
// stb_truetype's packer would draw it into a whole atlas (no oversampling): the same box, the
// same pixels.
struct GlyphAtlas::Glyph {
  int index = 0;
  int x0 = 0, y0 = 0, width = 0, height = 0;  // the bitmap's box, from the pen on the baseline
  float xadvance = 0;
  // A flag of its own, because a space has no pixels even after it was drawn.
  bool drawn = false;
  std::vector<unsigned char> pixels;  // width x height, once drawn
};

struct GlyphAtlas::Size {
  std::unordered_map<int, Glyph> glyphs;
  float scale = 0;
  int ascent = 0, lineHeight = 0;
};

// Defined here, where FontInfo and Size are complete types, as their unique_ptrs need for
// deletion.
GlyphAtlas::~GlyphAtlas() = default;

std::unique_ptr<GlyphAtlas> GlyphAtlas::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas);
  atlas->font_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  atlas->info_ = std::make_unique<FontInfo>();
  // A file that cannot be opened leaves font_ empty; testing that first keeps stb from reading an
  // empty buffer.
  if (atlas->font_.empty() || stbtt_GetNumberOfFonts(atlas->font_.data()) < 1 ||
      !stbtt_InitFont(&atlas->info_->info, atlas->font_.data(), stbtt_GetFontOffsetForIndex(atlas->font_.data(), 0))) {
    if (error) *error = "cannot read " + path + " as a TrueType font";
    return nullptr;
  }
  return atlas;
}

GlyphAtlas::Size* GlyphAtlas::SizeFor(int pixelSize) {
  if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second.get();
  auto size = std::make_unique<Size>();
  const stbtt_fontinfo& info = info_->info;
  size->scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // Both metrics round up to whole pixels so that lines keep whole-pixel baselines. Font units of
  // ascent 1500, descent -500 and gap 0 at size 32 give scale 0.016, ascent 24 and line height 32.
  size->ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * size->scale));
  size->lineHeight = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * size->scale));
  return (sizes_[pixelSize] = std::move(size)).get();
}

// The returned pointer outlives later insertions, since unordered_map does not move its elements
// when it grows. A code in range that the font lacks gets index 0, the font's missing-glyph shape.
GlyphAtlas::Glyph* GlyphAtlas::GlyphFor(Size& size, int code) {
  if (auto it = size.glyphs.find(code); it != size.glyphs.end()) return &it->second;
  if (std::none_of(std::begin(kRanges), std::end(kRanges),
                   [code](const Range& r) { return code >= r.first && code < r.first + r.count; }))
    return nullptr;
  const stbtt_fontinfo& info = info_->info;
  Glyph g;
  g.index = stbtt_FindGlyphIndex(&info, code);
  int advance = 0, bearing = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphHMetrics(&info, g.index, &advance, &bearing);
  // Pixels must draw with this same scale and zero shift, or the bitmap would not fit the box
  // measured here. y grows downwards, so y0 is negative above the baseline.
  stbtt_GetGlyphBitmapBoxSubpixel(&info, g.index, size.scale, size.scale, 0, 0, &g.x0, &g.y0, &x1, &y1);
  g.width = x1 - g.x0;
  g.height = y1 - g.y0;
  g.xadvance = size.scale * static_cast<float>(advance);
  return &(size.glyphs[code] = std::move(g));
}

// Invalid UTF-8 leaves out untouched; a text of no width clears its glyphs but keeps the old width
// and height.
bool GlyphAtlas::Layout(const std::string& text, int pixelSize, TextLayout& out) {
  std::vector<int> codes;
  if (!Decode(text, codes)) return false;
  Size* size = SizeFor(pixelSize);
  const stbtt_fontinfo& info = info_->info;
  out.glyphs.clear();
  int lines = 1, width = 0;
  float pen = 0;
  int previous = 0;
  for (const int cp : codes) {
    // Handled before GlyphFor, which would drop it as out of range. Clearing previous stops
    // kerning across the break.
    if (cp == '\n') {
      ++lines, pen = 0, previous = 0;
      continue;
    }
    const Glyph* g = GlyphFor(*size, cp);
    if (!g) continue;
    if (previous) pen += size->scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&info, previous, cp));
    // Only the placement is rounded while pen keeps its fraction, so errors do not add up:
    // advances of 7.4 place glyphs at 0, 7, 15 and 22.
    const int x = static_cast<int>(std::lround(pen));
    // Takes the larger of the advance and the bitmap's right edge, so an overhanging glyph is not
    // cut off and trailing spaces still count.
    width = std::max({width, x + static_cast<int>(std::ceil(g->xadvance)), x + g->x0 + g->width});
    pen += g->xadvance;
    previous = cp;
    if (g->width > 0 && g->height > 0)
      out.glyphs.push_back({cp, x + g->x0, (lines - 1) * size->lineHeight + size->ascent + g->y0, g->width, g->height});
  }
  if (width <= 0) return false;
  out.width = width;
  out.height = lines * size->lineHeight;
  return true;
}

// Draws on the first request and keeps the result, so the returned pointer stays good while the
// atlas exists.
GlyphPixels GlyphAtlas::Pixels(int code, int pixelSize) {
  Size* size = SizeFor(pixelSize);
  Glyph* g = GlyphFor(*size, code);
  if (!g) return {};
  if (!g->drawn) {
    g->drawn = true;
    g->pixels.assign(static_cast<size_t>(g->width) * static_cast<size_t>(g->height), 0);
    if (!g->pixels.empty())
      stbtt_MakeGlyphBitmapSubpixel(&info_->info, g->pixels.data(), g->width, g->height, g->width, size->scale,
                                    size->scale, 0, 0, g->index);
  }
  return {g->pixels.data(), g->width, g->height, g->width};
}

bool GlyphAtlas::Compose(const std::string& text, int pixelSize, TextPicture& out) {
  TextLayout layout;
  if (!Layout(text, pixelSize, layout)) return false;
  out.width = layout.width;
  out.height = layout.height;
  out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (const TextLayout::Glyph& g : layout.glyphs) {
    const GlyphPixels src = Pixels(g.code, pixelSize);
    for (int y = 0; y < g.height; ++y) {
      const int ty = g.y + y;
      if (ty < 0 || ty >= out.height) continue;
      for (int x = 0; x < g.width; ++x) {
        const int tx = g.x + x;
        // A glyph whose box starts left of the pen can have a negative x at the start of a line;
        // such columns are clipped.
        if (tx < 0 || tx >= out.width) continue;
        uint8_t& dst = out.alpha[static_cast<size_t>(ty) * static_cast<size_t>(out.width) + static_cast<size_t>(tx)];
        // Neighbouring boxes can overlap, so the stronger coverage wins: 200 under another glyph's
        // empty corner stays 200.
        dst =
            std::max(dst, src.first[static_cast<size_t>(y) * static_cast<size_t>(src.stride) + static_cast<size_t>(x)]);
      }
    }
  }
  return true;
}

}  // namespace desktop
