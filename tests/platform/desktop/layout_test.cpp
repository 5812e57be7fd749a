// Widget placement without drawing: anchors, pivots, offsets, sizes and scale inside the parent
// rectangle, the reference layout fitted to any window, and the camera's screen mapping.
#include "platform/desktop/CameraView.h"
#include "platform/desktop/UiLayout.h"
#include "platform/engine.h"
#include <gtest/gtest.h>

namespace desktoptest {
namespace {

using desktop::UiLayout;
using desktop::UiRect;
using engine::Vec2;

struct Placing {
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
  const UiRect r = UiLayout::Place(rt, {100, 50, 400, 200}, p.parentScale, p.ownScale, 1);
  EXPECT_FLOAT_EQ(r.x, p.expected.x) << p.what;
  EXPECT_FLOAT_EQ(r.y, p.expected.y) << p.what;
  EXPECT_FLOAT_EQ(r.width, p.expected.width) << p.what;
  EXPECT_FLOAT_EQ(r.height, p.expected.height) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Place,
    ::testing::Values(
        Placing{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {1, 1}, {1, 1}, {250, 130, 100, 40}},
        Placing{"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {100, 40}, {1, 1}, {1, 1}, {100, 50, 100, 40}},
        Placing{"top right, pivot top right", {1, 1}, {1, 1}, {-10, -5}, {100, 40}, {1, 1}, {1, 1}, {390, 205, 100, 40}},
        Placing{"offset moves the pivot", {0.5f, 0}, {0.5f, 0}, {30, 20}, {100, 40}, {1, 1}, {1, 1}, {280, 70, 100, 40}},
        Placing{"own scale swells about the pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {1, 1}, {1.1f, 1.1f},
                {245, 128, 110, 44}},
        Placing{"parent scale shrinks offset and size", {0, 0}, {0, 0}, {100, 100}, {100, 40}, {0.5f, 0.5f}, {1, 1},
                {150, 100, 50, 20}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ReferenceLayout, FitsTheWindowWithoutStretching) {
  EXPECT_FLOAT_EQ(UiLayout::ScaleFor(1280, 720), 1);
  EXPECT_FLOAT_EQ(UiLayout::ScaleFor(1920, 1080), 1.5f);
  EXPECT_FLOAT_EQ(UiLayout::ScaleFor(800, 600), 0.625f) << "narrower than 16:9: width decides";
  EXPECT_FLOAT_EQ(UiLayout::ScaleFor(2560, 720), 1) << "wider: height decides";
}

struct LayoutWorld : ::testing::Test {
  engine::World world;
  engine::GameObject& Widget(const char* name, Vec2 anchor, Vec2 pivot, Vec2 size, engine::Transform* parent = nullptr) {
    engine::GameObject& go = world.CreateObject(name, parent);
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.anchor = anchor;
    rt.pivot = pivot;
    rt.size = size;
    go.AddComponent<engine::Image>();
    return go;
  }
  const desktop::WidgetBox* Find(const UiLayout& l, const engine::GameObject& go) {
    for (const auto& w : l.widgets())
      if (w.object == &go) return &w;
    return nullptr;
  }
};

TEST_F(LayoutWorld, ACornerWidgetStaysInItsCornerOnAnyWindow) {
  engine::GameObject& corner = Widget("Money", {1, 1}, {1, 1}, {200, 80});
  for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {800, 600}, {2560, 720}}) {
    UiLayout layout;
    layout.Compute(world, w, h);
    const auto* box = Find(layout, corner);
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->rect.x + box->rect.width, static_cast<float>(w)) << w << "x" << h;
    EXPECT_FLOAT_EQ(box->rect.y + box->rect.height, static_cast<float>(h)) << w << "x" << h;
    EXPECT_FLOAT_EQ(box->rect.width, 200 * UiLayout::ScaleFor(w, h));
  }
}

TEST_F(LayoutWorld, WidgetsComeInHierarchyOrderAndSkipWhatIsHidden) {
  engine::GameObject& a = Widget("A", {0, 0}, {0, 0}, {10, 10});
  engine::GameObject& b = Widget("B", {0, 0}, {0, 0}, {10, 10});
  engine::GameObject& a1 = Widget("A1", {0, 0}, {0, 0}, {10, 10}, &a.transform());
  engine::GameObject& hidden = Widget("Hidden", {0, 0}, {0, 0}, {10, 10}, &b.transform());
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
  layout.Compute(world, 1280, 720);
  EXPECT_FLOAT_EQ(Find(layout, hint)->rect.width, 80);
  EXPECT_FLOAT_EQ(Find(layout, icon)->rect.width, 40);
  EXPECT_FLOAT_EQ(Find(layout, icon)->rect.center().x, 640);
}

TEST_F(LayoutWorld, ATextWithoutRectTransformIsALabelOfItsSceneObject) {
  engine::GameObject& box = world.CreateObject("Box");
  box.AddComponent<engine::Text>().text = "3";
  engine::GameObject& image = world.CreateObject("Loose image");
  image.AddComponent<engine::Image>();
  UiLayout layout;
  layout.Compute(world, 1280, 720);
  ASSERT_EQ(layout.widgets().size(), 1u) << "an image outside the layout has nowhere to go";
  EXPECT_TRUE(layout.widgets()[0].inWorld);
}

struct Viewing {
  const char* what;
  engine::Vec3 position, euler;
  bool orthographic;
};

class ScreenMapping : public ::testing::TestWithParam<Viewing> {};

TEST_P(ScreenMapping, TheRayThroughAPointsPixelPassesThroughThePoint) {
  engine::World world;
  engine::GameObject& go = world.CreateObject("Camera");
  go.transform().SetPosition(GetParam().position);
  go.transform().SetLocalEulerAngles(GetParam().euler);
  auto& cam = go.AddComponent<engine::Camera>();
  cam.orthographic = GetParam().orthographic;
  const auto view = desktop::CameraView::Of(&cam, 1280, 720);
  const engine::Vec3 point{1.5f, -0.5f, 2};
  Vec2 pixel;
  ASSERT_TRUE(view.WorldToScreen(point, pixel)) << GetParam().what;
  const auto ray = view.ScreenPointToRay(pixel.x, pixel.y);
  const engine::Vec3 toPoint = point - ray.origin;
  const float along = glm::dot(toPoint, ray.direction);
  EXPECT_GT(along, 0) << GetParam().what;
  EXPECT_LT(glm::length(toPoint - along * ray.direction), 1e-3f) << GetParam().what;
  EXPECT_FALSE(view.WorldToScreen(GetParam().position - 5.0f * view.forward(), pixel) && !GetParam().orthographic)
      << "a point behind a perspective camera has no pixel";
}

INSTANTIATE_TEST_SUITE_P(Cameras, ScreenMapping,
                         ::testing::Values(Viewing{"orthographic ahead", {0, 0, -10}, {0, 0, 0}, true},
                                           Viewing{"orthographic tilted", {0, 12, -8}, {45, 20, 0}, true},
                                           Viewing{"perspective ahead", {0, 0, -10}, {0, 0, 0}, false},
                                           Viewing{"perspective tilted", {0, 12, -8}, {45, 20, 0}, false}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace desktoptest
