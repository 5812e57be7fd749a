// Text composed from the glyph atlas: sizes follow the text, lines stack, bad text draws nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop/GlyphAtlas.h"
#include "platform/desktop/ShaderProgram.h"
#include "platform/desktop/TextCache.h"

namespace desktop {
namespace {

// Loads one font into a fresh atlas before each test and checks the alpha pictures composed from
// it by size, line count and covered pixels. The Compose helper also expects success, so tests of
// refused text call the atlas directly. The last two suites need no fixture: they cover files
// refused as fonts and the rewriting of desktop shader source for ES.
class GlyphAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    atlas_ = GlyphAtlas::Load(TextCache::kFontPaths[1], &why);
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a null
    // atlas.
    ASSERT_TRUE(atlas_) << why;
  }
  TextPicture Compose(const std::string& text, int size) {
    TextPicture p;
    EXPECT_TRUE(atlas_->Compose(text, size, p)) << text;
    return p;
  }
  std::unique_ptr<GlyphAtlas> atlas_;
};

TEST_F(GlyphAtlasTest, WiderTextsAndLargerSizesMakeLargerPictures) {
  const TextPicture narrow = Compose("ii", 20), wide = Compose("WW", 20), big = Compose("ii", 40);
  EXPECT_LT(narrow.width, wide.width);
  EXPECT_EQ(narrow.height, wide.height);
  EXPECT_GT(big.height, narrow.height * 3 / 2);
  EXPECT_EQ(atlas_->atlases(), 2u);  // one atlas per size, reused
}

TEST_F(GlyphAtlasTest, LinesStackAndTheWidestLineSetsTheWidth) {
  const TextPicture one = Compose("Worker", 24), two = Compose("Worker\n$10", 24);
  EXPECT_EQ(two.height, 2 * one.height);
  // The second line is the narrower one, so it adds height but leaves the width to "Worker".
  EXPECT_EQ(two.width, one.width);
}

TEST_F(GlyphAtlasTest, GlyphsCoverPixelsInsideThePicture) {
  const TextPicture p = Compose("$1,150", 32);
  ASSERT_EQ(p.alpha.size(), static_cast<size_t>(p.width * p.height));
  const auto solid = std::count(p.alpha.begin(), p.alpha.end(), 255);
  EXPECT_GT(solid, 20);
  // Only fully opaque pixels count here, not soft glyph edges. The upper bound fails a picture
  // filled as solid boxes, which the lower bound alone would let through.
  EXPECT_LT(solid, static_cast<long>(p.alpha.size()) / 2);
}

TEST_F(GlyphAtlasTest, TextWithNothingToDrawOrBrokenUtf8DrawsNothing) {
  TextPicture p;
  // In turn: a lead byte with nothing after it, a stray continuation byte behind a good letter, a
  // byte UTF-8 never uses, and valid text without a glyph. The second shows that one bad byte
  // refuses the whole text.
  for (const std::string& text : {std::string("\xc3"), std::string("a\x80"), std::string("\xff"), std::string("\n")})
    EXPECT_FALSE(atlas_->Compose(text, 20, p)) << text;
  EXPECT_TRUE(atlas_->Compose("caf\xc3\xa9", 20, p));
}

TEST(GlyphAtlas, AFileThatIsNoFontIsRefusedWithItsName) {
  std::string why;
  EXPECT_FALSE(GlyphAtlas::Load("/etc/hostname", &why));
  EXPECT_NE(why.find("/etc/hostname"), std::string::npos);
  EXPECT_FALSE(GlyphAtlas::Load("/no/such/font.ttf", &why));
}

TEST(ShaderSource, TheVersionLineBecomesEsWithPrecisionAndTheRestStays) {
  const std::string es = ShaderProgram::ForEs("#version 330 core\nlayout(location = 0) in vec3 p;\nvoid main() {}\n");
  EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;", 0), 0u) << es;
  EXPECT_NE(es.find("\nlayout(location = 0) in vec3 p;\nvoid main() {}\n"), std::string::npos) << es;
  EXPECT_EQ(es.find("330"), std::string::npos);
  // A source without the desktop version line is left alone.
  EXPECT_EQ(ShaderProgram::ForEs("void main() {}"), "void main() {}");
}

}  // namespace
}  // namespace desktop
