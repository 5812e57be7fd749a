// The scene as drawn offscreen: shapes land where the main camera puts them, hidden objects stay
// hidden, belts scroll, animator motions move the drawing but not the object, every frame shows
// the scene as it is then, nearer shapes hide farther ones whatever order they are drawn in,
// things cast shadows away from the sun, a paying box stays on the line, far things are drawn
// with fewer triangles, and what a thing is drawn as is what its look says, whatever its name.
#include <optional>
#include <set>

#include "platform/desktop/SceneRenderer.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

using engine::Vec3;
using Shape = engine::MeshRenderer::Shape;
using Kind = engine::Look::Kind;

struct SceneRenderTest : DesktopFixture {};

// A page that steps many frames between two drawn ones walks the scene only for the drawn: the
// frames skipped still move the drawn motions on, by all their time, at the next walk.
TEST_F(SceneRenderTest, FramesNotDrawnMoveTheMotionsOnAtTheNextCollection) {
  auto& animator = AddShape({0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}).AddComponent<engine::Animator>();
  animator.SetTrigger("Working");
  desktop::SceneRenderer scene;
  std::string why;
  ASSERT_TRUE(scene.Create(&why)) << why;
  constexpr double kStep = 1.0 / 60;
  world.Step(kStep);
  scene.Collect(world);
  const float collected = animator.triggerTime;
  EXPECT_NEAR(collected, kStep, 1e-5);
  for (int i = 0; i < 5; ++i) {
    world.Step(kStep);
    scene.SkipFrame();
  }
  EXPECT_EQ(animator.triggerTime, collected) << "a skipped frame walks nothing";
  world.Step(kStep);
  scene.Collect(world);
  EXPECT_NEAR(animator.triggerTime, collected + 6 * kStep, 1e-5);
}

TEST_F(SceneRenderTest, ASmallSceneDrawsMoreThanOneFlatColour) {
  AddCamera({0, 0, -10});
  AddShape({-3, 0, 0}, {1, 0, 0, 1});
  AddShape({0, 0, 0}, {0, 1, 0, 1}, Shape::Sphere);
  AddShape({3, 0, 0}, {1, 1, 0, 1}, Shape::Cylinder);
  engine::GameObject& label = AddWidget({0.5f, 1}, {0.5f, 1}, {0, -20}, {400, 80}, {0.1f, 0.1f, 0.1f, 1});
  auto& text = label.AddComponent<engine::Text>();
  text.text = "Money 1.2K";
  text.fontSize = 48;
  int clicks = 0;
  AddButton({0.5f, 0}, {0, 60}, {240, 80}, {0.2f, 0.7f, 0.3f, 1}, &clicks);
  Frame();

  const desktop::FrameImage frame = host->ReadFrame();
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < frame.rgba.size(); i += 4)
    colours.insert(frame.rgba[i] << 16 | frame.rgba[i + 1] << 8 | frame.rgba[i + 2]);
  EXPECT_GT(colours.size(), 20u);
  EXPECT_TRUE(Near(Pixel(2, 180), kBackground)) << "the camera's background fills the empty screen";
}

struct Placement {
  const char* what;
  Vec3 cameraPosition, cameraEuler;
  bool orthographic;
  float size;  // orthographic half height
  Vec3 box;
  int x, yFromTop;  // worked out by hand from the camera
};

class CameraPlacement : public DesktopFixture, public ::testing::WithParamInterface<Placement> {};

TEST_P(CameraPlacement, ABoxAppearsWhereTheCameraSays) {
  const Placement& p = GetParam();
  AddCamera(p.cameraPosition, p.cameraEuler, p.orthographic, p.size);
  AddShape(p.box, {1, 0, 0, 1});
  Frame();
  EXPECT_TRUE(Reddish(Pixel(p.x, p.yFromTop))) << p.what;
  // The mirror image of the spot is empty: left and right, up and down are the right way round.
  EXPECT_TRUE(Near(Pixel(kWidth - p.x, kHeight - p.yFromTop), kBackground)) << p.what;
}

// Screen 640 x 360 (aspect 16:9). Orthographic size 5: x = (wx / 8.889 + 1) * 320,
// y from the top = 360 - (wy / 5 + 1) * 180.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraPlacement,
    ::testing::Values(
        Placement{"orthographic, looking along +Z", {0, 0, -10}, {0, 0, 0}, true, 5, {3, 2, 0}, 428, 108},
        Placement{"orthographic, moved with the camera", {2, 1, -10}, {0, 0, 0}, true, 5, {5, 3, 0}, 428, 108},
        Placement{"orthographic, zoomed out", {0, 0, -10}, {0, 0, 0}, true, 10, {6, 4, 0}, 428, 108},
        Placement{"orthographic, looking down: +Z is up", {0, 10, 0}, {90, 0, 0}, true, 5, {3, 0, 2}, 428, 108},
        Placement{"perspective, 60 degrees", {0, 0, -10}, {0, 0, 0}, false, 5, {2, 1, 0}, 382, 149}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct Hiding {
  const char* what;
  void (*hide)(engine::GameObject& parent, engine::GameObject& box);
};

class HiddenObjects : public DesktopFixture, public ::testing::WithParamInterface<Hiding> {};

TEST_P(HiddenObjects, AreNotDrawn) {
  AddCamera({0, 0, -10});
  engine::GameObject& parent = world.CreateObject("Parent");
  engine::GameObject& box = AddShape({0, 0, 0}, {1, 0, 0, 1}, Shape::Box, &parent.transform());
  GetParam().hide(parent, box);
  Frame();
  EXPECT_TRUE(Near(Pixel(320, 180), kBackground)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenObjects,
    ::testing::Values(Hiding{"object inactive", [](engine::GameObject&, engine::GameObject& b) { b.SetActive(false); }},
                      Hiding{"parent inactive", [](engine::GameObject& p, engine::GameObject&) { p.SetActive(false); }},
                      Hiding{"renderer disabled",
                             [](engine::GameObject&, engine::GameObject& b) {
                               b.GetComponent<engine::MeshRenderer>()->SetEnabled(false);
                             }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SceneRenderTest, EveryShapeIsDrawnInItsOwnColour) {
  AddCamera({0, 0, -10});
  const Shape shapes[] = {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Belt, Shape::Cone};
  for (int i = 0; i < 5; ++i) AddShape({-6.0f + 3.0f * static_cast<float>(i), 0, 0}, {1, 0, 0, 1}, shapes[i]);
  Frame();
  for (int i = 0; i < 5; ++i) {
    const int x = static_cast<int>((static_cast<float>(-6 + 3 * i) / 8.889f + 1) * 320);
    EXPECT_TRUE(Reddish(Pixel(x, 180))) << "shape " << i;
  }
}

TEST_F(SceneRenderTest, EachOfManyFramesShowsTheSceneAsItIsThen) {
  AddCamera({0, 0, -10});
  engine::GameObject& box = AddShape({-6, 0, 0}, {1, 0, 0, 1});
  engine::GameObject& panel = AddWidget({0, 0}, {0.5f, 0.5f}, {0, 100}, {60, 60}, {0.1f, 0.9f, 0.2f, 1});
  // More frames than the uploads rotate through: a frame drawn from an older frame's data shows.
  int lastX = 0, lastPanelX = 0;
  for (int i = 0; i < 7; ++i) {
    const float wx = -6.0f + 2.0f * static_cast<float>(i);
    box.transform().SetLocalPosition({wx, 0, 0});
    panel.GetComponent<engine::RectTransform>()->offset =
        engine::Vec2(160.0f + 160.0f * static_cast<float>(i), 100) * kUnit;
    Frame();
    const int x = static_cast<int>((wx / 8.889f + 1) * 320), panelX = 80 + 80 * i;
    EXPECT_TRUE(Reddish(Pixel(x, 180))) << "frame " << i << ": the box is not where it is now";
    EXPECT_TRUE(Greenish(Pixel(panelX, 310))) << "frame " << i << ": the panel is not where it is now";
    if (i > 0) {
      EXPECT_TRUE(Near(Pixel(lastX, 180), kBackground)) << "frame " << i << ": the box of a frame ago";
      EXPECT_FALSE(Greenish(Pixel(lastPanelX, 310))) << "frame " << i << ": the panel of a frame ago";
    }
    lastX = x;
    lastPanelX = panelX;
  }
}

TEST_F(SceneRenderTest, ANearShapeHidesAWideOneBehindItWhicheverIsMadeFirst) {
  AddCamera({0, 0, -10});
  auto wide = [&](float x) { AddShape({x, 0, 2}, {1, 0, 0, 1}).transform().SetLocalScale({6, 8, 1}); };
  auto small = [&](float x) { AddShape({x, 0, 0}, {0.1f, 0.9f, 0.2f, 1}); };
  wide(-4);  // on the left the wide box is made first, on the right last
  small(-4);
  small(4);
  wide(4);
  Frame();
  for (int x : {176, 464}) {  // world x -4 and 4
    EXPECT_TRUE(Greenish(Pixel(x, 180))) << "the near box at x=" << x << " is hidden";
    EXPECT_TRUE(Reddish(Pixel(x, 60))) << "the wide box at x=" << x << " is not drawn around it";
  }
}

TEST_F(SceneRenderTest, TheFaceTowardsTheCameraIsDrawnWhateverTheSignOfTheScale) {
  AddCamera({0, 0, -10});
  AddShape({-3, 0, 0}, {1, 0, 0, 1});
  AddShape({3, 0, 0}, {1, 0, 0, 1}).transform().SetLocalScale({-1, 1, 1});
  Frame();
  const engine::Color plain = Pixel(212, 180), mirrored = Pixel(428, 180);
  // The front face catches the sun from the camera's side; the back face would be darker.
  EXPECT_GT(plain.r, 0.7f);
  EXPECT_TRUE(Near(plain, mirrored, 0.01f));
}

TEST_F(SceneRenderTest, ABeltsStripesFollowItsTextureOffset) {
  AddCamera({0, 10, 0}, {90, 0, 0});
  engine::GameObject& belt = AddShape({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}, Shape::Belt);
  belt.transform().SetLocalScale({4, 0.2f, 4});
  // Two stripes per world unit along Z: at z = 0.125 a dark band, half a stripe later a light one.
  const int y = 180 - static_cast<int>(0.125f / 5 * 180);
  Frame();
  const engine::Color before = Pixel(320, y);
  belt.GetComponent<engine::MeshRenderer>()->textureOffset = {0, 0.5f};
  Frame();
  const engine::Color after = Pixel(320, y);
  EXPECT_LT(before.r, after.r * 0.85f) << "dark band then light band";
}

TEST_F(SceneRenderTest, AWorkTriggerBouncesTheDrawingButNotTheObject) {
  AddCamera({0, 0, -10});
  engine::GameObject& worker = world.CreateObject("Worker");
  auto& animator = worker.AddComponent<engine::Animator>();
  engine::GameObject& body = AddShape({0, 0, 0}, {1, 0, 0, 1}, Shape::Box, &worker.transform());
  const int justAbove = 180 - 18 - 4;  // the box's top edge is 18 px above the centre
  Frame();
  ASSERT_TRUE(Near(Pixel(320, justAbove), kBackground));

  animator.SetTrigger("Working");
  animator.SetTrigger("Idle");  // the game always returns to rest at once; the motion still plays
  Frames(12);                   // about half of the bounce
  EXPECT_TRUE(Reddish(Pixel(320, justAbove))) << "lifted while it works";
  EXPECT_EQ(body.transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(worker.transform().position(), Vec3(0, 0, 0));

  Frames(30);
  EXPECT_TRUE(Near(Pixel(320, justAbove), kBackground)) << "back at rest";
}

TEST_F(SceneRenderTest, APlayedParticleSystemShowsAShortBurst) {
  AddCamera({0, 0, -10});
  engine::GameObject& fx = world.CreateObject("Money effect");
  auto& ps = fx.AddComponent<engine::ParticleSystem>();
  Frame();
  EXPECT_EQ(host->stats().particles, 0);
  ps.Play();
  Frame();
  EXPECT_GT(host->stats().particles, 0);
  Frames(10);
  const desktop::FrameImage f = host->ReadFrame();
  int coloured = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) coloured += f.At(x, y).r > 0.6f && f.At(x, y).g > 0.5f ? 1 : 0;
  EXPECT_GT(coloured, 10) << "yellow particles over the blue background";
  Frames(60);
  EXPECT_EQ(host->stats().particles, 0) << "the burst is over";
}

TEST_F(SceneRenderTest, AMovingTrailLeavesAFadingRibbonBehind) {
  AddCamera({0, 0, -10});
  engine::GameObject& product = AddShape({-4, 0, 0}, {1, 0, 0, 1});
  auto& trail = product.AddComponent<engine::TrailRenderer>();
  trail.time = 0.5f;
  trail.color = {1, 1, 1, 0.8f};
  for (int i = 0; i < 30; ++i) {
    product.transform().SetPosition({-4 + 0.1f * static_cast<float>(i), 0, 0});
    Frame();
  }
  EXPECT_EQ(host->stats().trails, 1);
  // One world unit behind the box (at x = -2.1) the ribbon brightens the background.
  const engine::Color behind = Pixel(static_cast<int>((-2.1f / 8.889f + 1) * 320), 180);
  EXPECT_GT(behind.r, kBackground.r + 0.2f);
  trail.time = 0;
  Frame();
  EXPECT_EQ(host->stats().trails, 0);
}

TEST_F(SceneRenderTest, SeeThroughShapesShowWhatIsBehindThem) {
  AddCamera({0, 0, -10});
  AddShape({0, 0, 0}, {1, 0, 0, 1});
  engine::GameObject& glass = AddShape({0, 0, -2}, {0, 0, 1, 0.5f});
  glass.transform().SetLocalScale({3, 3, 0.1f});
  Frame();
  const engine::Color c = Pixel(320, 180);
  EXPECT_GT(c.r, 0.2f);
  EXPECT_GT(c.b, 0.3f);
}

TEST_F(SceneRenderTest, ABoxCastsASoftShadowOnTheGroundAwayFromTheSun) {
  AddCamera({0, 10, 0}, {90, 0, 0});  // looking down: x to the right, z up the screen
  AddShape({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1}).transform().SetLocalScale({12, 0.2f, 12});
  AddShape({0, 1.5f, 0}, {1, 0, 0, 1});
  Frame();
  // The sun stands towards -x and -z: a point on the ground just beyond the box on the +x, +z
  // side looks at the sun through the box; the point as far on the other side does not.
  auto pixel = [&](float wx, float wz) {
    return Pixel(static_cast<int>((wx / 8.889f + 1) * 320), static_cast<int>(180 - wz / 5 * 180));
  };
  const engine::Color shaded = pixel(0.75f, 0.95f), lit = pixel(-0.75f, -0.95f);
  EXPECT_LT(shaded.r, lit.r * 0.8f) << "no shadow where the box hides the sun";
  EXPECT_GT(shaded.r, 0.25f) << "the sky still lights the shadow";
  // Its edge is soft: crossing it (the far edge of the shadow, at x = 1.26 where z = 1) meets
  // shades between the shadow's and the lit ground's.
  bool between = false;
  for (int x = static_cast<int>((1.0f / 8.889f + 1) * 320); x < static_cast<int>((1.5f / 8.889f + 1) * 320); ++x) {
    const float r = Pixel(x, static_cast<int>(180 - 1.0f / 5 * 180)).r;
    between |= r > shaded.r + 0.03f && r < lit.r - 0.03f;
  }
  EXPECT_TRUE(between) << "the shadow's edge is a hard step";
}

TEST_F(SceneRenderTest, AShadowGoesWithItsCaster) {
  AddCamera({0, 10, 0}, {90, 0, 0});
  // A floor only receives, so once the box is gone nothing casts at all.
  engine::GameObject& floor = AddShape({0, 0, 0}, {0.8f, 0.8f, 0.8f, 1});
  floor.transform().SetLocalScale({12, 0.2f, 12});
  floor.AddComponent<engine::Look>().kind = Kind::Floor;
  engine::GameObject& box = AddShape({0, 1.5f, 0}, {1, 0, 0, 1});
  const int x = static_cast<int>((0.75f / 8.889f + 1) * 320), y = static_cast<int>(180 - 0.95f / 5 * 180);
  Frame();
  const engine::Color shaded = Pixel(x, y);
  box.SetActive(false);
  Frame();
  EXPECT_GT(Pixel(x, y).r, shaded.r + 0.1f) << "the shadow of a box that is gone stays on the floor";
}

TEST_F(SceneRenderTest, AFilledBoxIsDrawnAtItsPlaceWhereverItsTransformFlies) {
  AddCamera({0, 0, -10});
  // Names of no meaning to the renderer: the looks say which box is pinned and which waits.
  engine::GameObject& root = world.CreateObject("Holder");
  engine::GameObject& waiting = AddShape({0, 0, -1}, {0, 1, 0, 1}, Shape::Box, &root.transform());
  engine::GameObject& paying = world.CreateObject("Paying", &root.transform());
  paying.AddComponent<engine::Look>().pinned = true;
  waiting.AddComponent<engine::Look>().replacedBy = &paying;
  AddShape({0, 0, 0}, {1, 0, 0, 1}, Shape::Box, &paying.transform());
  paying.transform().SetPosition({5, 3, 0});  // flown towards the screen's corner, as the payout does
  paying.transform().SetLocalScale(Vec3(1.6f));
  Frame();
  // The waiting box stands nearer the camera: were it drawn, it would hide the paying one.
  EXPECT_TRUE(Reddish(Pixel(320, 180))) << "the paying box is not at its place on the line";
  EXPECT_TRUE(Near(Pixel(static_cast<int>((5 / 8.889f + 1) * 320), 180 - 108), kBackground))
      << "it is drawn in the sky";
  paying.SetActive(false);
  Frame();
  EXPECT_TRUE(Greenish(Pixel(320, 180))) << "once paid, the box's place shows the next one";
}

// What one thing is drawn as: a model of several parts, nothing, or its mesh's one shape.
enum class Drawn { Model, Nothing, OwnShape };

struct Marking {
  const char* parent;
  const char* parentTag;  // "" untagged
  const char* name;
  std::optional<Kind> look;  // none: no look component
  Drawn drawn;
};

class Marked : public DesktopFixture, public ::testing::WithParamInterface<Marking> {};

TEST_P(Marked, ThingsAreDrawnAsTheirLookSaysWhateverTheirNames) {
  const Marking& m = GetParam();
  AddCamera({0, 0, -10});
  engine::GameObject& parent = world.CreateObject(m.parent);
  if (*m.parentTag) parent.SetTag(m.parentTag);
  engine::GameObject& go = AddShape({0, 0, 0}, {0.8f, 0.6f, 0.4f, 1}, Shape::Box, &parent.transform());
  go.SetName(m.name);
  if (m.look) go.AddComponent<engine::Look>().kind = *m.look;
  Frame();
  const int parts = host->stats().meshes;
  const std::string what = std::string(m.parent) + "/" + m.name;
  switch (m.drawn) {
    case Drawn::Model: EXPECT_GT(parts, 1) << what; break;
    case Drawn::Nothing: EXPECT_EQ(parts, 0) << what; break;
    case Drawn::OwnShape: EXPECT_EQ(parts, 1) << what; break;
  }
}

// Looks under names the renderer never heard of, and the names the factory templates give their
// parts without a look: a name or a tag alone makes no model.
INSTANTIATE_TEST_SUITE_P(Looks, Marked,
                         ::testing::Values(Marking{"Hall", "", "Slab", Kind::Floor, Drawn::Model},
                                           Marking{"Bench", "", "Top", Kind::Table, Drawn::Model},
                                           Marking{"Line", "", "Runner", Kind::Belt, Drawn::Model},
                                           Marking{"Hall", "", "Hopper", Kind::EntryMachine, Drawn::Model},
                                           Marking{"Bin", "", "Shell", Kind::OpenCrate, Drawn::Model},
                                           Marking{"Bin", "", "Shell", Kind::ClosedCrate, Drawn::Model},
                                           Marking{"Welder", "Welder", "Body", Kind::Worker, Drawn::Model},
                                           Marking{"Bin", "", "Inside", Kind::Hidden, Drawn::Nothing},
                                           Marking{"Bin", "", "Shell", Kind::Plain, Drawn::OwnShape}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(OldNames, Marked,
                         ::testing::Values(Marking{"Workshop", "", "Floor", std::nullopt, Drawn::OwnShape},
                                           Marking{"Backgrounds", "", "Fon0", std::nullopt, Drawn::OwnShape},
                                           Marking{"Stand0", "", "Table", std::nullopt, Drawn::OwnShape},
                                           Marking{"Piece", "", "Belt", std::nullopt, Drawn::OwnShape},
                                           Marking{"Workshop", "", "EntryBelt", std::nullopt, Drawn::OwnShape},
                                           Marking{"Workshop", "", "EnterMachine", std::nullopt, Drawn::OwnShape},
                                           Marking{"Crate", "", "Look", std::nullopt, Drawn::OwnShape},
                                           Marking{"Replacement", "", "Look", std::nullopt, Drawn::OwnShape},
                                           Marking{"Filled", "", "Look", std::nullopt, Drawn::OwnShape},
                                           Marking{"Opening", "", "Look", std::nullopt, Drawn::OwnShape},
                                           Marking{"Operator", "Operator", "Model", std::nullopt, Drawn::OwnShape},
                                           Marking{"OpTermal", "Op5", "ModelAlt", std::nullopt, Drawn::OwnShape}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SceneRenderTest, AReplacedThingIsNotDrawnWithItsChildrenWhileItsStandInIsActive) {
  AddCamera({0, 0, -10});
  engine::GameObject& standIn = world.CreateObject("StandIn");
  standIn.SetActive(false);
  engine::GameObject& replaced = AddShape({-3, 0, 0}, {1, 0, 0, 1});
  replaced.AddComponent<engine::Look>().replacedBy = &standIn;
  AddShape({3, 0, 0}, {1, 0, 0, 1}, Shape::Box, &replaced.transform());
  Frame();
  EXPECT_EQ(host->stats().meshes, 2) << "an inactive stand-in hides nothing";
  standIn.SetActive(true);
  Frame();
  EXPECT_EQ(host->stats().meshes, 0);
  world.Destroy(standIn);
  Frames(2);
  EXPECT_EQ(host->stats().meshes, 2) << "a stand-in that is gone hides nothing";
}

TEST_F(SceneRenderTest, ShapesSmallOnTheScreenAreDrawnWithFewerTriangles) {
  engine::Camera& camera = AddCamera({0, 0, -10});
  AddShape({0, 0, 0}, {1, 0, 0, 1}, Shape::Sphere);
  AddShape({1, 0, 0}, {1, 0, 0, 1}, Shape::Cylinder);
  AddShape({-1, 0, 0}, {1, 0, 0, 1}, Shape::Box);
  Frame();
  const int near = host->stats().triangles;
  camera.orthographicSize = 60;
  Frame();
  const int far = host->stats().triangles;
  EXPECT_LT(far * 4, near * 3) << "near " << near << ", far " << far;
  EXPECT_TRUE(Reddish(Pixel(320, 180))) << "the far sphere is still drawn";
}

}  // namespace
}  // namespace desktoptest
