// The browser build packs the font cut to the characters the glyph atlas bakes
// (tools/font_subset.py): every text must come out of it exactly as out of the whole font, each
// character alone and beside every other drawable one (the kerning), small and large.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/TextCache.h"

namespace desktop {
namespace {

std::string Utf8(int cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xc0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    s += static_cast<char>(0xe0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    s += static_cast<char>(0x80 | (cp & 0x3f));
  }
  return s;
}

bool Same(const TextPicture& a, const TextPicture& b) {
  return a.width == b.width && a.height == b.height && a.alpha == b.alpha;
}

TEST(WebFont, TheCutFontDrawsEveryTextTheWholeFontDraws) {
  std::string why;
  const auto whole = GlyphAtlas::Load(TextCache::kFontPaths[1], &why);
  ASSERT_TRUE(whole) << why;
  const auto cut = GlyphAtlas::Load(FACTORY_WEB_FONT, &why);
  ASSERT_TRUE(cut) << why << " (the build cuts it with python3-fonttools)";
  int differing = 0;
  auto compare = [&](const std::string& text, int size, const char* what) {
    TextPicture a, b;
    const bool drawn = whole->Compose(text, size, a);
    if (drawn == cut->Compose(text, size, b) && (!drawn || Same(a, b))) return drawn;
    if (++differing <= 5) ADD_FAILURE() << what << " \"" << text.substr(0, 12) << "\" at " << size << " px differs";
    return drawn;
  };
  for (const int size : {14, 48}) {
    std::vector<std::string> drawable;
    for (int cp = 32; cp < 0x2200; ++cp)
      if (compare(Utf8(cp), size, "the character")) drawable.push_back(Utf8(cp));
    EXPECT_GE(drawable.size(), 200u) << "the atlas bakes ASCII, Latin-1 and a few signs";
    for (const std::string& c : drawable) {
      std::string line;
      for (const std::string& other : drawable) line += c + other;
      compare(line, size, "the character beside every other");
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace desktop
