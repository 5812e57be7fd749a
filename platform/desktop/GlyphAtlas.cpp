// stb_truetype packs each size's glyphs into one atlas; composing copies them into place.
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
// Each entry is a first code point and a count, so {32, 95} covers 32 to 126. Compose leaves out
// characters outside these ranges.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2013, 20}, {0x20ac, 1}, {0x2190, 4}};

// Decodes UTF-8 into code points; false for a malformed sequence.
bool Decode(const std::string& text, std::vector<int>& out) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
    // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for one, two or three extra
    // bytes. For C3 A9, 0xC3 gives 3, and (3 << 6) | 0x29 is 233.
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

struct GlyphAtlas::FontInfo {
  stbtt_fontinfo info;
};

struct GlyphAtlas::Size {
  int atlasWidth = 0, atlasHeight = 0;
  std::vector<unsigned char> pixels;
  std::unordered_map<int, stbtt_packedchar> glyphs;
  float scale = 0;
  int ascent = 0, lineHeight = 0;
};

GlyphAtlas::~GlyphAtlas() = default;

std::unique_ptr<GlyphAtlas> GlyphAtlas::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::unique_ptr<GlyphAtlas> atlas(new GlyphAtlas);
  // stb keeps pointing into these bytes instead of copying them, so font_ must stay unchanged as
  // long as info_ is used.
  atlas->font_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  atlas->info_ = std::make_unique<FontInfo>();
  // A file that cannot be opened reads as empty and is caught first, before stb looks at the data.
  if (atlas->font_.empty() || stbtt_GetNumberOfFonts(atlas->font_.data()) < 1 ||
      !stbtt_InitFont(&atlas->info_->info, atlas->font_.data(), stbtt_GetFontOffsetForIndex(atlas->font_.data(), 0))) {
    if (error) *error = "cannot read " + path + " as a TrueType font";
    return nullptr;
  }
  return atlas;
}

GlyphAtlas::Size* GlyphAtlas::SizeFor(int pixelSize) {
  // Each size is packed once; sizes_ owns the result and callers only borrow the pointer.
  if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second.get();
  auto size = std::make_unique<Size>();
  const stbtt_fontinfo& info = info_->info;
  size->scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  size->ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * size->scale));
  // descent is negative below the baseline, so subtracting it adds. With ascent 1500, descent
  // -500, no gap and scale 0.01, a line is 20 pixels high.
  size->lineHeight = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * size->scale));
  // The smallest power-of-two-high atlas all glyphs fit in.
  size->atlasWidth = std::max(256, pixelSize * 16);
  // Each try doubles the height and starts again from a blank atlas.
  for (size->atlasHeight = 64;; size->atlasHeight *= 2) {
    size->pixels.assign(static_cast<size_t>(size->atlasWidth) * static_cast<size_t>(size->atlasHeight), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, size->pixels.data(), size->atlasWidth, size->atlasHeight, 0, 1, nullptr)) break;
    bool packed = true;
    std::vector<stbtt_packedchar> chars;
    for (const Range& r : kRanges) {
      chars.assign(static_cast<size_t>(r.count), {});
      packed = packed && stbtt_PackFontRange(&pack, font_.data(), 0, static_cast<float>(pixelSize), r.first, r.count,
                                             chars.data()) != 0;
      // A later try overwrites the entries of a failed one, so the positions match the atlas that
      // is kept.
      for (int i = 0; i < r.count; ++i) size->glyphs[r.first + i] = chars[static_cast<size_t>(i)];
    }
    stbtt_PackEnd(&pack);
    // 8192 is the ceiling: the try at that height is kept whether or not everything fitted.
    if (packed || size->atlasHeight >= 8192) break;
  }
  return (sizes_[pixelSize] = std::move(size)).get();
}

bool GlyphAtlas::Compose(const std::string& text, int pixelSize, TextPicture& out) {
  std::vector<int> codes;
  // On malformed text, or text with nothing to show, out is left untouched.
  if (!Decode(text, codes)) return false;
  Size* size = SizeFor(pixelSize);
  const stbtt_fontinfo& info = info_->info;
  // Pen positions first: each line's width, then the picture.
  struct Placed {
    const stbtt_packedchar* glyph;
    int x, line;
  };
  std::vector<Placed> placed;
  int lines = 1, width = 0;
  float pen = 0;
  int previous = 0;
  for (const int cp : codes) {
    if (cp == '\n') {
      // Clearing previous prevents kerning across a line break.
      ++lines, pen = 0, previous = 0;
      continue;
    }
    const auto it = size->glyphs.find(cp);
    if (it == size->glyphs.end()) continue;
    if (previous) pen += size->scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&info, previous, cp));
    // Only the drawn position is rounded, not the pen, so errors do not add up: advances of 7.4
    // give 0, 7 and 15.
    const int x = static_cast<int>(std::lround(pen));
    placed.push_back({&it->second, x, lines - 1});
    // Counts the glyph's right edge as well as its advance, since ink may reach past the advance.
    width = std::max({width, x + static_cast<int>(std::ceil(it->second.xadvance)), x + static_cast<int>(it->second.xoff2)});
    pen += it->second.xadvance;
    previous = cp;
  }
  if (width <= 0) return false;
  out.width = width;
  out.height = lines * size->lineHeight;
  out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (const Placed& p : placed) {
    const stbtt_packedchar& g = *p.glyph;
    const int left = p.x + static_cast<int>(std::lround(g.xoff));
    // yoff is measured from the baseline, negative upwards. On the second line, with line height
    // 20, ascent 15 and yoff -12, the top is 20 + 15 - 12 = 23.
    const int top = p.line * size->lineHeight + size->ascent + static_cast<int>(std::lround(g.yoff));
    for (int y = g.y0; y < g.y1; ++y) {
      const int ty = top + (y - g.y0);
      if (ty < 0 || ty >= out.height) continue;
      for (int x = g.x0; x < g.x1; ++x) {
        const int tx = left + (x - g.x0);
        // A glyph may start left of the pen, so columns outside the picture are cut off.
        if (tx < 0 || tx >= out.width) continue;
        uint8_t& dst = out.alpha[static_cast<size_t>(ty) * static_cast<size_t>(out.width) + static_cast<size_t>(tx)];
        const unsigned char src = size->pixels[static_cast<size_t>(y) * static_cast<size_t>(size->atlasWidth) + static_cast<size_t>(x)];
        // Taking the larger value keeps a glyph's empty box from erasing a neighbour it overlaps.
        dst = std::max(dst, src);
      }
    }
  }
  return true;
}

}  // namespace desktop
