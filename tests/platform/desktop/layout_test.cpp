// Widget placement without drawing: anchors, pivots, offsets, sizes and scale inside the parent
// rectangle, the reference layout fitted to any window, and the camera's screen mapping.
#include <gtest/gtest.h>
#include "platform/desktop/CameraView.h"
#include "platform/desktop/UiLayout.h"
#include "platform/engine.h"

namespace desktoptest {
namespace {

using desktop::UiLayout;
using desktop::UiRect;
using engine::Vec2;

// One row of the placement table. Coordinates grow rightward and upward from the bottom left, so
// anchor {1, 1} is the parent's top right corner at (500, 250). From there the offset (-10, -5)
// puts the pivot at (490, 245), and a 100 x 40 widget with its pivot at its own top right starts
// at (390, 205).
struct Placing {
  // Printed with each failed check, because the generated test names carry only the index of the
  // case.
  const char* what;
  Vec2 anchor, pivot, offset, size, parentScale, ownScale;
  UiRect expected;  // inside a parent at (100, 50), 400 x 200, one pixel per unit
};

class Place : public ::testing::TestWithParam<Placing> {};

TEST_P(Place, PutsTheRectangleWhereAnchorPivotAndOffsetSay) {
  const Placing& p = GetParam();
  engine::RectTransform rt;
  rt.anchor = p.anchor;
  rt.pivot = p.pivot;
  rt.offset = p.offset;
  rt.size = p.size;
  // The last argument is the pixels per layout unit. With 1 the expected rectangles can be worked
  // out by hand from the parent's numbers.
  const UiRect r = UiLayout::Place(rt, {100, 50, 400, 200}, p.parentScale, p.ownScale, 1);
  EXPECT_FLOAT_EQ(r.x, p.expected.x) << p.what;
  EXPECT_FLOAT_EQ(r.y, p.expected.y) << p.what;
  EXPECT_FLOAT_EQ(r.width, p.expected.width) << p.what;
  EXPECT_FLOAT_EQ(r.height, p.expected.height) << p.what;
}

// Own scale changes the size around the pivot: the parent's centre is (300, 150) and 100 x 40
// becomes 110 x 44, so the corner moves to (300 - 55, 150 - 22) = (245, 128). Parent scale acts on
// the offset as well: at 0.5 the offset of 100 becomes 50, which gives (150, 100), and the size
// halves to 50 x 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, Place,
    ::testing::Values(
        Placing{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {1, 1}, {1, 1}, {250, 130, 100, 40}},
        Placing{"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {100, 40}, {1, 1}, {1, 1}, {100, 50, 100, 40}},
        Placing{
            "top right, pivot top right", {1, 1}, {1, 1}, {-10, -5}, {100, 40}, {1, 1}, {1, 1}, {390, 205, 100, 40}},
        Placing{
            "offset moves the pivot", {0.5f, 0}, {0.5f, 0}, {30, 20}, {100, 40}, {1, 1}, {1, 1}, {280, 70, 100, 40}},
        Placing{"own scale swells about the pivot",
                {0.5f, 0.5f},
                {0.5f, 0.5f},
                {0, 0},
                {100, 40},
                {1, 1},
                {1.1f, 1.1f},
                {245, 128, 110, 44}},
        Placing{"parent scale shrinks offset and size",
                {0, 0},
                {0, 0},
                {100, 100},
                {100, 40},
                {0.5f, 0.5f},
                {1, 1},
                {150, 100, 50, 20}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A window size and the pixels per reference unit expected for it.
struct Scaling {
  const char* what;
  int width, height;
  float scale;
};

class ReferenceLayout : public ::testing::TestWithParam<Scaling> {};

// The expected values are the geometric mean of the width and height ratios, held to at most the
// short side's ratio. For 800 x 600 against 1920 x 1080 that is sqrt(0.4167 * 0.5556) = 0.4811.
// For 1080 x 2340 the mean would be about 1.10, but the short side's ratio is 1, so the scale
// stays 1.
TEST_P(ReferenceLayout, ScalesTheCanvasByTheMatchOfWidthAndHeight) {
  const Scaling& s = GetParam();
  EXPECT_NEAR(UiLayout::ScaleFor(s.width, s.height), s.scale, 1e-4f) << s.what;
}

INSTANTIATE_TEST_SUITE_P(Screens, ReferenceLayout,
                         ::testing::Values(Scaling{"the reference phone", 1080, 1920, 1},
                                           Scaling{"a smaller phone, same shape", 720, 1280, 2.0f / 3},
                                           Scaling{"turned landscape: the reference turns too", 1920, 1080, 1},
                                           Scaling{"landscape 16:9", 1280, 720, 2.0f / 3},
                                           Scaling{"4:3, between width and height", 800, 600, 0.4811252f},
                                           Scaling{"a tall phone: the short side caps the match", 1080, 2340, 1},
                                           Scaling{"a shorter window: the match of both", 1080, 1600, 0.9128709f}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The first number of the safe area is the depth of the notch and the second the corner radius,
// both in screen pixels. The notch comes off the top of an upright screen and off the left of a
// landscape one.
struct SafeCase {
  const char* what;
  int width, height;
  desktop::SafeArea safe;
  UiRect expected;
};

class SafeRect : public ::testing::TestWithParam<SafeCase> {};

// Corners take radius * (1 - 1/sqrt(2)) from each edge, about 29.29 for a radius of 100. Where
// notch and corners meet on one edge the larger inset counts and they are not added: with a notch
// of 80 the height is 1280 - 29.29 - 80 = 1170.71. The tolerance covers the rounded table values.
TEST_P(SafeRect, LeavesOutTheNotchAndTheRoundedCorners) {
  const SafeCase& c = GetParam();
  const UiRect r = UiLayout::SafeRect(c.width, c.height, c.safe);
  EXPECT_NEAR(r.x, c.expected.x, 0.01f) << c.what;
  EXPECT_NEAR(r.y, c.expected.y, 0.01f) << c.what;
  EXPECT_NEAR(r.width, c.expected.width, 0.01f) << c.what;
  EXPECT_NEAR(r.height, c.expected.height, 0.01f) << c.what;
}

// A corner radius of 100 keeps 29.29 pixels from each edge.
INSTANTIATE_TEST_SUITE_P(
    Screens, SafeRect,
    ::testing::Values(SafeCase{"no safe area: the whole screen", 720, 1280, {}, {0, 0, 720, 1280}},
                      SafeCase{"a notch upright: off the top", 720, 1280, {80, 0}, {0, 0, 720, 1200}},
                      SafeCase{"a notch turned landscape: off the left", 1280, 720, {80, 0}, {80, 0, 1200, 720}},
                      SafeCase{"rounded corners: every edge", 720, 1280, {0, 100}, {29.29f, 29.29f, 661.42f, 1221.42f}},
                      SafeCase{"a notch deeper than the corners wins at the top",
                               720,
                               1280,
                               {80, 100},
                               {29.29f, 29.29f, 661.42f, 1170.71f}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Gives each test a fresh world to build in, plus the two helpers for making widgets and looking
// up where they were laid out.
struct LayoutWorld : ::testing::Test {
  engine::World world;
  // Adds the Image as well as the RectTransform because the layout lists objects that have
  // something to show: a bare RectTransform, like the canvas in the notch test below, gets no
  // entry of its own. Without a parent the object stands at the root.
  engine::GameObject& Widget(const char* name, Vec2 anchor, Vec2 pivot, Vec2 size,
                             engine::Transform* parent = nullptr) {
    engine::GameObject& go = world.CreateObject(name, parent);
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.anchor = anchor;
    rt.pivot = pivot;
    rt.size = size;
    go.AddComponent<engine::Image>();
    return go;
  }
  // Matches by address, so the object must be the very one created in the world. The result points
  // into the layout's own list and is good only while that layout lives and is not computed again.
  // It is null when the object was not laid out.
  const desktop::WidgetBox* Find(const UiLayout& l, const engine::GameObject& go) {
    for (const auto& w : l.widgets())
      if (w.object == &go) return &w;
    return nullptr;
  }
};

TEST_F(LayoutWorld, ACornerWidgetStaysInItsCornerOnAnyWindow) {
  engine::GameObject& corner = Widget("Money", {1, 1}, {1, 1}, {200, 80});
  // Only the first pair names its type, since the element type of the list is deduced from it. The
  // sizes cover landscape 16:9, the squarer 4:3 and a very wide window, so the scale differs while
  // the corner must hold.
  for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {800, 600}, {2560, 720}}) {
    UiLayout layout;
    layout.Compute(world, w, h);
    const auto* box = Find(layout, corner);
    // Has to stop the test here, as the lines below dereference the box.
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.x + box->rect.width, static_cast<float>(w)) << w << "x" << h;
    EXPECT_FLOAT_EQ(box->rect.y + box->rect.height, static_cast<float>(h)) << w << "x" << h;
    EXPECT_FLOAT_EQ(box->rect.width, 200 * UiLayout::ScaleFor(w, h));
  }
}

TEST_F(LayoutWorld, WidgetsComeInHierarchyOrderAndSkipWhatIsHidden) {
  engine::GameObject& a = Widget("A", {0, 0}, {0, 0}, {10, 10});
  engine::GameObject& b = Widget("B", {0, 0}, {0, 0}, {10, 10});
  // Created after B but expected before it: the order is depth first, each parent followed by its
  // children, and not the order of creation.
  engine::GameObject& a1 = Widget("A1", {0, 0}, {0, 0}, {10, 10}, &a.transform());
  engine::GameObject& hidden = Widget("Hidden", {0, 0}, {0, 0}, {10, 10}, &b.transform());
  // Switching the object off must remove it from the list altogether, which is why three entries
  // are expected for four widgets.
  hidden.SetActive(false);
  UiLayout layout;
  layout.Compute(world, 1280, 720);
  ASSERT_EQ(layout.widgets().size(), 3u);
  EXPECT_EQ(layout.widgets()[0].object, &a);
  EXPECT_EQ(layout.widgets()[1].object, &a1);
  EXPECT_EQ(layout.widgets()[2].object, &b);
}

TEST_F(LayoutWorld, AParentsScaleCarriesItsChildren) {
  engine::GameObject& hint = Widget("Hint", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
  engine::GameObject& icon = Widget("Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, &hint.transform());
  hint.transform().SetLocalScale({0.8f, 0.8f, 0.8f});
  UiLayout layout;
  // This is the reference size, so the scale is 1 and pixels equal layout units: the hint shows
  // 100 * 0.8 = 80 wide and the icon, whose own scale is untouched, 50 * 0.8 = 40. Both are
  // centred, so the icon's middle stays at 1080 / 2 = 540.
  layout.Compute(world, 1080, 1920);
  EXPECT_FLOAT_EQ(Find(layout, hint)->rect.width, 80);
  EXPECT_FLOAT_EQ(Find(layout, icon)->rect.width, 40);
  EXPECT_FLOAT_EQ(Find(layout, icon)->rect.center().x, 540);
}

TEST_F(LayoutWorld, ATextWithoutRectTransformIsALabelOfItsSceneObject) {
  engine::GameObject& box = world.CreateObject("Box");
  // A text with no RectTransform is still listed, but marked as belonging to the world. An image
  // in the same position is dropped, so the list holds one entry.
  box.AddComponent<engine::Text>().text = "3";
  engine::GameObject& image = world.CreateObject("Loose image");
  image.AddComponent<engine::Image>();
  UiLayout layout;
  layout.Compute(world, 1280, 720);
  ASSERT_EQ(layout.widgets().size(), 1u) << "an image outside the layout has nowhere to go";
  EXPECT_TRUE(layout.widgets()[0].inWorld);
}

TEST_F(LayoutWorld, AWidgetTakesItsLandscapePlacementOnAWideScreenOnly) {
  engine::GameObject& arrow = Widget("Arrow", {1, 1}, {1, 1}, {100, 50});
  // The values are anchor, pivot, offset and size, in that order. Both windows below have scale 1,
  // so upright the bottom edge is at 1920 - 50 = 1870, and turned it is at half the height less
  // half the widget, 540 - 30 = 510.
  arrow.GetComponent<engine::RectTransform>()->SetLandscape({{1, 0.5f}, {1, 0.5f}, {0, 0}, {120, 60}});
  UiLayout portrait, landscape;
  portrait.Compute(world, 1080, 1920);
  landscape.Compute(world, 1920, 1080);
  EXPECT_FLOAT_EQ(Find(portrait, arrow)->rect.y, 1870) << "upright: in the top right corner";
  EXPECT_FLOAT_EQ(Find(portrait, arrow)->rect.width, 100);
  EXPECT_FLOAT_EQ(Find(landscape, arrow)->rect.y, 510) << "turned: at the middle of the right edge";
  EXPECT_FLOAT_EQ(Find(landscape, arrow)->rect.width, 120);
}

TEST_F(LayoutWorld, StretchedCanvasesFillTheSafeAreaAndTheirWidgetsKeepClearOfTheNotch) {
  engine::GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<engine::RectTransform>().stretch = true;
  engine::GameObject& money = Widget("Money", {0.5f, 1}, {0.5f, 1}, {300, 100}, &canvas.transform());
  // The safe area is shared by the whole process and read during Compute, so it must be set before
  // that call. The notch of 90 lowers the top of the stretched canvas from 1920 to 1830, and the
  // widget anchored there follows.
  desktop::SafeArea::Current() = {90, 0};
  UiLayout layout;
  layout.Compute(world, 1080, 1920);
  // Put back before the first check: a failing ASSERT leaves the test at once, and the notch would
  // then carry over into later tests that read the current safe area.
  desktop::SafeArea::Current() = {};
  const auto& widgets = layout.widgets();
  ASSERT_EQ(widgets.size(), 1u);
  const UiRect r = Find(layout, money)->rect;
  EXPECT_FLOAT_EQ(r.y + r.height, 1830) << "the money counter sits under the notch";
  EXPECT_FLOAT_EQ(r.center().x, 540);
}

// The main camera's fitting: a framing of framingWidth x framingHeight halves of the camera size
// around its axis lands whole inside the free part of the screen, centred there, on any shape.
struct Fitting {
  const char* what;
  int width, height;
  engine::Vec4 margins;  // top, bottom, left, right in reference pixels
};

class CameraFit : public ::testing::TestWithParam<Fitting> {};

TEST_P(CameraFit, TheFramingFitsWholeAndCentredBetweenTheMargins) {
  const Fitting& f = GetParam();
  engine::World world;
  engine::GameObject& go = world.CreateObject("Camera");
  go.transform().SetPosition({-20, 14, 0});
  go.transform().SetLocalEulerAngles({35, 90, 0});
  auto& cam = go.AddComponent<engine::Camera>();
  cam.orthographicSize = 8;
  cam.framingWidth = 1.4f;
  cam.framingHeight = 0.5f;
  // The margins are a list of candidate layouts. With a single entry in both lists there is
  // nothing to choose between, so this test looks at the fitting alone.
  cam.portraitMargins = cam.landscapeMargins = {f.margins};
  const auto view = desktop::CameraView::Of(&cam, f.width, f.height);
  const UiRect free = desktop::CameraView::FreeRect(cam, f.width, f.height);
  const float s = UiLayout::ScaleFor(f.width, f.height);
  // Index 1 is the bottom margin, which sets the free area's y because y grows upward. At 720 x
  // 1280 the scale is 2/3, so margins of 440 and 530 leave y = 353.3 and a height of 1280 - 646.7
  // = 633.3.
  EXPECT_NEAR(free.y, f.margins[1] * s, 0.01f) << f.what;
  EXPECT_NEAR(free.height, static_cast<float>(f.height) - (f.margins[0] + f.margins[1]) * s, 0.01f) << f.what;
  // The framing's corners, in the camera's right and up directions from its axis.
  const engine::Quat q = go.transform().rotation();
  const engine::Vec3 right = q * engine::Vec3(1, 0, 0), up = q * engine::Vec3(0, 1, 0);
  // A point on the camera's axis ten units ahead, so that the corners built around it lie in front
  // of the camera. In an orthographic view the distance does not change where they land.
  const engine::Vec3 centre = go.transform().position() + 10.0f * view.forward();
  float left = 1e9f, rightEdge = -1e9f, bottom = 1e9f, top = -1e9f;
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      Vec2 p;
      // Half extents are the camera size times the framing: 8 * 1.4 = 11.2 units sideways and 8 *
      // 0.5 = 4 units up.
      ASSERT_TRUE(view.WorldToScreen(centre + right * (sx * 8 * 1.4f) + up * (sy * 8 * 0.5f), p));
      left = std::min(left, p.x), rightEdge = std::max(rightEdge, p.x);
      bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
  // Half a pixel of room for rounding in the matrices.
  const float slack = 0.5f;
  EXPECT_GE(left, free.x - slack) << f.what;
  EXPECT_LE(rightEdge, free.x + free.width + slack) << f.what;
  EXPECT_GE(bottom, free.y - slack) << f.what;
  EXPECT_LE(top, free.y + free.height + slack) << f.what;
  // Fitted, not merely inside: one direction of the framing touches the free area's edges.
  const bool widthTouches = std::abs((rightEdge - left) - free.width) < 1;
  const bool heightTouches = std::abs((top - bottom) - free.height) < 1;
  // At 720 x 1280 the framing of 22.4 x 8 units fills the 720 pixels of width at about 32.1 pixels
  // per unit and takes only 257 of the 633 pixels of height. A view that showed the framing too
  // small would pass the four checks above and fail here.
  EXPECT_TRUE(widthTouches || heightTouches) << f.what;
  EXPECT_NEAR((left + rightEdge) / 2, free.center().x, 0.5f) << f.what;
  EXPECT_NEAR((bottom + top) / 2, free.center().y, 0.5f) << f.what;
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraFit,
                         ::testing::Values(Fitting{"portrait: the width decides", 720, 1280, {440, 530, 0, 0}},
                                           Fitting{"a tall phone", 1080, 2340, {440, 530, 0, 0}},
                                           Fitting{"landscape with side columns", 1280, 720, {150, 370, 345, 345}},
                                           Fitting{"4:3", 800, 600, {150, 370, 345, 345}},
                                           Fitting{"no margins", 1280, 720, {0, 0, 0, 0}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(CameraFitChoice, TakesTheFreePartThatShowsTheFramingLargest) {
  engine::World world;
  auto& cam = world.CreateObject("Camera").AddComponent<engine::Camera>();
  cam.framingWidth = 1.4f;
  cam.framingHeight = 0.5f;
  // Side columns under a low top band, or the whole width under a deep one.
  const engine::Vec4 columns{150, 370, 345, 345}, deep{435, 370, 0, 0};
  // The candidate with the larger min(width / 1.4, height / 0.5) wins. At 1280 x 720 the columns
  // leave 820 x 373 for a score of 586, and the deep band 1280 x 183 for 367. At 800 x 600 the
  // columns leave 468 x 350 for 334, and the deep band 800 x 213 for 425, so the choice flips.
  cam.landscapeMargins = {columns, deep};
  struct Case {
    int width, height;
    engine::Vec4 wins;
  };
  for (const Case& c : {Case{1280, 720, columns}, Case{800, 600, deep}}) {
    const UiRect free = desktop::CameraView::FreeRect(cam, c.width, c.height);
    const float s = UiLayout::ScaleFor(c.width, c.height);
    // The left margin tells the candidates apart: 345 with the columns and 0 with the deep band.
    EXPECT_NEAR(free.x, c.wins[2] * s, 0.01f) << c.width << "x" << c.height;
    EXPECT_NEAR(free.height, static_cast<float>(c.height) - (c.wins[0] + c.wins[1]) * s, 0.01f)
        << c.width << "x" << c.height;
  }
}

// A camera looking across a line along world Z, as the scenes author it, with an upright view that
// turns a quarter about the vertical through the ground point it frames.
struct UprightCamera {
  // The members must stay in this order: they are initialised as declared, and the object needs
  // the world just as the camera needs the object. The references point into this instance's own
  // world.
  engine::World world;
  engine::GameObject& go = world.CreateObject("Camera");
  engine::Camera& cam = go.AddComponent<engine::Camera>();
  UprightCamera() {
    go.transform().SetPosition({-20, 14, 3});
    go.transform().SetLocalEulerAngles({35, 90, 0});
    cam.orthographicSize = 8;
    cam.framingWidth = 1.4f, cam.framingHeight = 0.5f;
    cam.portraitMargins = cam.landscapeMargins = {{200, 500, 0, 0}};
    // The upright view needs a turn that is not zero and an upright framing height as well; the
    // tests below clear one at a time to switch it off.
    cam.portraitTurn = 90, cam.portraitPitch = 50;
    cam.portraitFramingWidth = 0.5f, cam.portraitFramingHeight = 1.2f;
  }
  // Where the authored axis meets the ground.
  engine::Vec3 Pivot() const {
    const engine::Vec3 f = go.transform().rotation() * engine::Vec3(0, 0, 1);
    return go.transform().position() + (go.transform().position().y / -f.y) * f;
  }
};

TEST(UprightView, AnUprightScreenShowsTheLineRunningUpItAndALandscapeOneAsAuthored) {
  UprightCamera c;
  // Two points 8 units either side of the framed one along world Z stand for the line. Comparing
  // their pixels shows which way it runs on the screen.
  const engine::Vec3 pivot = c.Pivot(), along{0, 0, 8};
  struct Case {
    int width, height;
  };
  for (const Case s : {Case{720, 1280}, Case{1080, 2340}}) {
    const auto view = desktop::CameraView::Of(&c.cam, s.width, s.height);
    Vec2 centre, nearEnd, farEnd;
    ASSERT_TRUE(view.WorldToScreen(pivot, centre));
    ASSERT_TRUE(view.WorldToScreen(pivot + along, nearEnd));
    ASSERT_TRUE(view.WorldToScreen(pivot - along, farEnd));
    const UiRect free = desktop::CameraView::FreeRect(c.cam, s.width, s.height);
    EXPECT_NEAR(centre.x, free.center().x, 0.5f) << s.height << ": the framed point stays in the free area's middle";
    EXPECT_NEAR(centre.y, free.center().y, 0.5f) << s.height;
    EXPECT_NEAR(nearEnd.x, farEnd.x, 0.5f) << s.height << ": the line is upright";
    EXPECT_GT(farEnd.y - nearEnd.y, 0.5f * free.height) << s.height << ": the end shown right across is at the top";
    // Taps and labels map through the same turned view.
    const auto ray = view.ScreenPointToRay(farEnd.x, farEnd.y);
    const engine::Vec3 to = pivot - along - ray.origin;
    // Takes away the part of the offset that lies along the ray; what is left is the distance from
    // the point to the ray. This relies on the ray's direction having length 1.
    EXPECT_LT(glm::length(to - glm::dot(to, ray.direction) * ray.direction), 1e-3f) << s.height;
  }
  // Wide screens keep the authored view, as if there were no upright one.
  const auto wide = desktop::CameraView::Of(&c.cam, 1280, 720);
  // The wide view above was taken while the turn was still 90. Clearing the turn now gives a view
  // with no upright variant at all, and the two matrices must agree element by element.
  c.cam.portraitTurn = 0;
  const auto authored = desktop::CameraView::Of(&c.cam, 1280, 720);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(wide.viewProjection()[i][j], authored.viewProjection()[i][j]);
  Vec2 nearEnd, farEnd;
  ASSERT_TRUE(wide.WorldToScreen(pivot + along, nearEnd));
  ASSERT_TRUE(wide.WorldToScreen(pivot - along, farEnd));
  EXPECT_GT(farEnd.x - nearEnd.x, 100) << "across a wide screen the line runs left to right";
  EXPECT_NEAR(farEnd.y, nearEnd.y, 0.5f);
}

TEST(UprightView, IsOnlyTakenWithATurnAndAFramingOnAnOrthographicCamera) {
  struct Case {
    const char* what;
    float turn, framingHeight;
    bool orthographic, upright;
  };
  for (const Case k : {Case{"turned", 90, 1.2f, true, true}, Case{"no turn", 0, 1.2f, true, false},
                       Case{"no upright framing", 90, 0, true, false}, Case{"perspective", 90, 1.2f, false, false}}) {
    // A new camera for each case, so that a setting changed for one does not reach the next.
    UprightCamera c;
    c.cam.portraitTurn = k.turn;
    c.cam.portraitFramingHeight = k.framingHeight;
    c.cam.orthographic = k.orthographic;
    EXPECT_EQ(desktop::CameraView::Upright(c.cam, 720, 1280), k.upright) << k.what;
    // A 1280 x 720 window must refuse the upright view even in the case where all the other
    // conditions hold.
    EXPECT_FALSE(desktop::CameraView::Upright(c.cam, 1280, 720)) << k.what;
  }
}

// A box the renderer frames on the camera (a stand of the line) lands whole in the free part of
// the screen and centred there, the floor under it stays inside the safe area, and the view comes
// no closer than the camera allows; the tightest of these decides how large it shows.
struct Framing {
  const char* what;
  int width, height;
  float halfLength;        // of the box, along the line
  float closestShortSide;  // world units the short side must show at least
  const char* decides;     // "box", "floor" or "closest"
};

class FramedBox : public ::testing::TestWithParam<Framing> {};

TEST_P(FramedBox, LandsWholeBetweenTheMarginsWithItsFloorOnTheScreen) {
  const Framing& f = GetParam();
  UprightCamera c;
  // 1280 / 720 is about 1.78 and 800 / 600 about 1.33, both under 2.5, so all the windows in the
  // table use the upright view.
  c.cam.portraitUpToAspect = 2.5f;  // landscape screens take the upright view too
  // Unequal side columns put the middle of the free area off the window's middle. At 800 x 600 it
  // lies at about x = 438, so the floor, centred on the box, meets the right edge before the left.
  c.cam.landscapeMargins = {{20, 90, 500, 340}};
  c.cam.closestShortSide = f.closestShortSide;
  engine::ViewBox& box = c.cam.framedBox;
  box.set = true;
  box.centre = {0, 0.8f, -10};
  box.halfSize = {2.5f, 1, f.halfLength};
  box.floorHalfWidth = 4.6f;
  const auto view = desktop::CameraView::Of(&c.cam, f.width, f.height);
  const UiRect free = desktop::CameraView::FreeRect(c.cam, f.width, f.height);
  const UiRect safe = UiLayout::SafeRect(f.width, f.height, desktop::SafeArea::Current());
  // Returns the screen rectangle around box.centre plus and minus each given half vector. The flag
  // must agree with the list: true with three vectors for the 8 corners, false with one vector for
  // its 2 ends.
  auto bounds = [&](std::initializer_list<engine::Vec3> halves, bool corners) {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (int i = 0; i < (corners ? 8 : 2); ++i) {
      engine::Vec3 offset{0, 0, 0};
      int k = 0;
      // Bit k of i picks the sign of the k-th vector, so i = 5, binary 101, is +x, -y, +z.
      for (const engine::Vec3& h : halves) offset += ((i >> k++) & 1 ? 1.0f : -1.0f) * h;
      Vec2 p;
      // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
      // rectangle.
      EXPECT_TRUE(view.WorldToScreen(box.centre + offset, p));
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return UiRect{x0, y0, x1 - x0, y1 - y0};
  };
  const UiRect b = bounds({{box.halfSize.x, 0, 0}, {0, box.halfSize.y, 0}, {0, 0, box.halfSize.z}}, true);
  // The two floor edges are taken at the height of the box's centre. Only their x positions are
  // used below.
  const UiRect floor = bounds({{box.floorHalfWidth, 0, 0}}, false);
  const float slack = 0.5f;
  EXPECT_GE(b.x, free.x - slack) << f.what;
  EXPECT_LE(b.x + b.width, free.x + free.width + slack) << f.what;
  EXPECT_GE(b.y, free.y - slack) << f.what;
  EXPECT_LE(b.y + b.height, free.y + free.height + slack) << f.what;
  EXPECT_NEAR(b.center().x, free.center().x, slack) << f.what;
  EXPECT_NEAR(b.center().y, free.center().y, slack) << f.what;
  EXPECT_GE(floor.x, safe.x - slack) << f.what;
  EXPECT_LE(floor.x + floor.width, safe.x + safe.width + slack) << f.what;
  const float shortSide = std::min(safe.width, safe.height);
  const bool boxTouches = std::abs(b.width - free.width) < 1 || std::abs(b.height - free.height) < 1;
  // Three ways to touch, since the floor is centred on the box and not on the screen: it may span
  // the full width, or reach just the left or just the right edge.
  const bool floorTouches = std::abs(floor.width - safe.width) < 1 || std::abs(floor.x - safe.x) < 1 ||
                            std::abs(floor.x + floor.width - safe.x - safe.width) < 1;
  // The box is 2 * 2.5 = 5 units across the screen, which turns its pixel width into a scale. With
  // 8.5 units over a short side of 720 the box is about 423.5 pixels wide, and 720 * 5 / 423.5
  // gives 8.5 back.
  const float unitsAcrossShort = shortSide * 2 * box.halfSize.x / b.width;
  const bool closestTouches = std::abs(unitsAcrossShort - f.closestShortSide) < 0.01f;
  const std::string decides = f.decides;
  // Comparing with equality also demands that the two limits not named stay untouched, so each
  // case proves that its one limit alone sets the size. A closest side of 0 can never count as
  // touched.
  EXPECT_EQ(boxTouches, decides == "box") << f.what;
  EXPECT_EQ(floorTouches, decides == "floor") << f.what;
  EXPECT_EQ(closestTouches, decides == "closest") << f.what;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FramedBox,
    ::testing::Values(Framing{"an upright phone: the floor fills the width", 720, 1280, 4, 0, "floor"},
                      Framing{"an upright phone and a long stand: its length", 720, 1280, 9, 0, "box"},
                      Framing{"a wide window between side columns: the stand's length", 1280, 720, 6, 0, "box"},
                      Framing{"4:3 between side columns: the floor reaches the window's edge", 800, 600, 2, 0, "floor"},
                      Framing{"a short stand on a wide window: no closer than allowed", 1280, 720, 2, 8.5f, "closest"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(UprightView, IsTakenUpToTheCamerasAspect) {
  UprightCamera c;
  struct Case {
    int width, height;
    float upTo;
    bool upright;
  };
  // The limit is compared with width / height: 0.56 passes 1 and 1.78 does not, 1.78 passes 2.5,
  // 1.33 fails 1.2, and 2560 x 1000 at 2.56 falls just outside 2.5.
  for (const Case k : {Case{720, 1280, 1, true}, Case{1280, 720, 1, false}, Case{1280, 720, 2.5f, true},
                       Case{800, 600, 1.2f, false}, Case{2560, 1000, 2.5f, false}}) {
    c.cam.portraitUpToAspect = k.upTo;
    EXPECT_EQ(desktop::CameraView::Upright(c.cam, k.width, k.height), k.upright)
        << k.width << "x" << k.height << " up to " << k.upTo;
  }
}

struct Viewing {
  const char* what;
  engine::Vec3 position, euler;
  bool orthographic;
  // The default lets the rows without a fitting leave the last value out.
  bool fitted = false;  // with a framing fitted between HUD margins
};

class ScreenMapping : public ::testing::TestWithParam<Viewing> {};

TEST_P(ScreenMapping, TheRayThroughAPointsPixelPassesThroughThePoint) {
  engine::World world;
  engine::GameObject& go = world.CreateObject("Camera");
  go.transform().SetPosition(GetParam().position);
  go.transform().SetLocalEulerAngles(GetParam().euler);
  auto& cam = go.AddComponent<engine::Camera>();
  cam.orthographic = GetParam().orthographic;
  if (GetParam().fitted) {
    cam.framingWidth = 1.4f, cam.framingHeight = 0.5f;
    // A left margin of 300 with none on the right moves the picture off the window's centre, so
    // the shift has to be undone on the way back from pixel to ray.
    cam.portraitMargins = cam.landscapeMargins = {{150, 370, 300, 0}};
  }
  const auto view = desktop::CameraView::Of(&cam, 1280, 720);
  // Off all three axes, so that a swapped or mirrored direction would show.
  const engine::Vec3 point{1.5f, -0.5f, 2};
  Vec2 pixel;
  ASSERT_TRUE(view.WorldToScreen(point, pixel)) << GetParam().what;
  const auto ray = view.ScreenPointToRay(pixel.x, pixel.y);
  const engine::Vec3 toPoint = point - ray.origin;
  const float along = glm::dot(toPoint, ray.direction);
  // The point must lie ahead of the ray's start; the distance check below would also accept one
  // behind it.
  EXPECT_GT(along, 0) << GetParam().what;
  EXPECT_LT(glm::length(toPoint - along * ray.direction), 1e-3f) << GetParam().what;
  // Fails only when a perspective camera gives a pixel to a point 5 units behind it. For an
  // orthographic camera either answer passes. The call may overwrite the pixel, which is no longer
  // needed by then.
  EXPECT_FALSE(view.WorldToScreen(GetParam().position - 5.0f * view.forward(), pixel) && !GetParam().orthographic)
      << "a point behind a perspective camera has no pixel";
}

INSTANTIATE_TEST_SUITE_P(Cameras, ScreenMapping,
                         ::testing::Values(Viewing{"orthographic ahead", {0, 0, -10}, {0, 0, 0}, true},
                                           Viewing{"orthographic tilted", {0, 12, -8}, {45, 20, 0}, true},
                                           Viewing{"perspective ahead", {0, 0, -10}, {0, 0, 0}, false},
                                           Viewing{"perspective tilted", {0, 12, -8}, {45, 20, 0}, false},
                                           Viewing{
                                               "orthographic fitted off centre", {0, 12, -8}, {45, 20, 0}, true, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace desktoptest
