// How the renderer dresses the scene without drawing: each worker model stands on its slot and
// works towards the belt, machines grow with their model's index and an index past the last
// shows the largest, an object's look is its component's, the shapes' triangles face outwards,
// and the sun's view holds the casters.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/ModelLooks.h"
#include "platform/desktop/ShadowMap.h"
#include "platform/desktop/ShapeMeshes.h"
#include "platform/engine.h"

namespace desktoptest {
namespace {

using desktop::MeshShape;
using desktop::ModelLooks;
using engine::Vec3;
using Kind = engine::Look::Kind;

// Keeps the parts of a look and their corners in the world.
struct Recorder : desktop::PartSink {
  // Parts are kept by value in the order they were added, so a returned Recorder stays usable
  // after the Slot that produced it is gone.
  std::vector<std::pair<MeshShape, desktop::MeshInstance>> parts;
  // Stays empty until Ground is called, which lets a test tell "no ground colour given" from any
  // real colour.
  std::optional<engine::Color> ground;
  void Add(MeshShape shape, const desktop::MeshInstance& part) override { parts.emplace_back(shape, part); }
  void Ground(engine::Color color) override { ground = color; }
  Vec3 Low() const { return Bound(-1); }
  Vec3 High() const { return Bound(1); }
  // Works out one corner of the axis-aligned box around all parts: side -1 gives the lowest x, y
  // and z, side 1 the highest. Each part counts as its whole transformed unit cube, so a sphere or
  // cone measures as large as the box enclosing it.
  Vec3 Bound(float side) const {
    // Starts at the far opposite end, so the first corner replaces it: side -1 begins at +1e9.
    // With no parts that start value is returned, and High minus Low comes out hugely negative.
    Vec3 out(-side * 1e9f);
    for (const auto& [shape, m] : parts)
      for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sign on x, y and z: i = 5 (binary 101) gives (0.5,
        // -0.5, 0.5).
        const Vec3 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        const Vec3 w(m.model * glm::vec4(corner, 1));
        out = side > 0 ? glm::max(out, w) : glm::min(out, w);
      }
    return out;
  }
};

// A slot at (x, 0, 0) holding a worker whose model is a 1 x h x 1 shape standing on it, marked as
// the game marks it: the model of the index, turned towards the belt at x = 0.
struct Slot {
  engine::World world;
  engine::GameObject* model = nullptr;
  Slot(int index, float x, float h = 1) {
    engine::GameObject& slot = world.CreateObject("Slot0");
    slot.transform().SetLocalPosition({x, 0, 0});
    engine::GameObject& worker = world.CreateObject("Worker", &slot.transform());
    model = &world.CreateObject("Model", &worker.transform());
    model->transform().SetLocalPosition({0, h / 2, 0});
    model->transform().SetLocalScale({1, h, 1});
    model->AddComponent<engine::MeshRenderer>().color = {0.3f, 0.5f, 0.9f, 1};
    auto& look = model->AddComponent<engine::Look>();
    look.kind = Kind::Worker;
    look.index = index;
    look.flipped = x > 0;
  }
  Recorder Dress() const {
    Recorder r;
    ModelLooks::Append(ModelLooks::Of(*model), *model->GetComponent<engine::MeshRenderer>(),
                       model->transform().localToWorld(), r);
    return r;
  }
};

// The parts of a recorded look, as shapes and colours, in a form two looks compare by.
std::multiset<int> Outline(const Recorder& r) {
  std::multiset<int> shapes;
  for (const auto& [shape, m] : r.parts)
    shapes.insert(static_cast<int>(shape) * 1000 + static_cast<int>(m.color.r * 100));
  return shapes;
}

TEST(WorkerModels, EachModelLooksDifferentAndStandsOnItsSlot) {
  std::set<std::multiset<int>> looks;
  for (int index = 0; index < ModelLooks::kWorkerModels; ++index) {
    const Recorder r = Slot(index, -1.6f).Dress();
    EXPECT_GE(r.parts.size(), 5u) << "model " << index << " is a model of several parts";
    looks.insert(Outline(r));
    EXPECT_NEAR(r.Low().y, 0, 0.02f) << "model " << index << " stands on the slot, not above or below it";
    // Neighbours on the same side stand 2.8 units apart along the line.
    EXPECT_LT(r.High().z - r.Low().z, 1.4f) << "model " << index << " overlaps its neighbours";
  }
  EXPECT_EQ(looks.size(), static_cast<size_t>(ModelLooks::kWorkerModels)) << "two models look the same";
}

TEST(WorkerModels, MachinesGrowWithTheirIndex) {
  float previous = 0;
  for (int index = 1; index < ModelLooks::kWorkerModels; ++index) {
    const Recorder r = Slot(index, -1.6f).Dress();
    const float height = r.High().y - r.Low().y;
    EXPECT_GT(height, previous) << "model " << index << " is no taller than the one below";
    previous = height;
  }
}

TEST(WorkerModels, AnIndexPastTheLastModelShowsTheLargestMachine) {
  // A tier added to the game's table before the renderer has a model for it.
  const std::multiset<int> largest = Outline(Slot(ModelLooks::kWorkerModels - 1, -1.6f).Dress());
  EXPECT_EQ(Outline(Slot(ModelLooks::kWorkerModels, -1.6f).Dress()), largest);
  EXPECT_EQ(Outline(Slot(ModelLooks::kWorkerModels + 3, -1.6f).Dress()), largest);
}

TEST(WorkerModels, WorkersReachTowardsTheBeltOnEitherSide) {
  for (int index = 0; index < ModelLooks::kWorkerModels; ++index)
    for (float x : {-1.6f, 1.6f}) {
      const Recorder r = Slot(index, x).Dress();
      // The belt runs along x = 0: the model reaches further towards it than away from it.
      const float towards = x < 0 ? r.High().x - x : x - r.Low().x;
      const float away = x < 0 ? x - r.Low().x : r.High().x - x;
      EXPECT_GT(towards, away) << "model " << index << " on the side x = " << x;
    }
}

TEST(WorkerModels, FollowTheDrawingMatrixTheyAreGiven) {
  Slot slot(0, -1.6f);
  const Recorder still = slot.Dress();
  Recorder lifted;
  const engine::Mat4 up = glm::translate(engine::Mat4(1.0f), Vec3(0, 0.3f, 0));
  ModelLooks::Append(ModelLooks::Of(*slot.model), *slot.model->GetComponent<engine::MeshRenderer>(),
                     up * slot.model->transform().localToWorld(), lifted);
  EXPECT_NEAR(lifted.Low().y - still.Low().y, 0.3f, 1e-4f) << "a bounce lifts the whole model";
}

// An object's look is its own enabled component's: a component switched off leaves the plain
// shape, and a look on the parent is not the child's.
TEST(ObjectLooks, AreTheirOwnEnabledComponents) {
  engine::World world;
  engine::GameObject& parent = world.CreateObject("Stand0");
  parent.AddComponent<engine::Look>().kind = Kind::Table;
  engine::GameObject& go = world.CreateObject("Slab", &parent.transform());
  go.AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(ModelLooks::Of(go).kind, Kind::Plain) << "unmarked";
  auto& look = go.AddComponent<engine::Look>();
  look.kind = Kind::Floor;
  EXPECT_EQ(&ModelLooks::Of(go), &look);
  look.SetEnabled(false);
  EXPECT_EQ(ModelLooks::Of(go).kind, Kind::Plain) << "switched off";
}

TEST(FactoryLooks, TheHallsGroundSetsTheClearColourAndDrawsOnlyHalfItsSlabs) {
  engine::World world;
  engine::GameObject& fon = world.CreateObject("Fon0");
  fon.transform().SetLocalScale({128, 0.2f, 128});
  fon.AddComponent<engine::Look>().kind = Kind::Ground;
  auto& mesh = fon.AddComponent<engine::MeshRenderer>();
  mesh.color = {0.6f, 0.8f, 0.5f, 1};
  Recorder r;
  ModelLooks::Append(ModelLooks::Of(fon), mesh, fon.transform().localToWorld(), r);
  ASSERT_TRUE(r.ground.has_value());
  EXPECT_GT(r.ground->g, r.ground->b) << "the factory's own tint shows through";
  ASSERT_FALSE(r.parts.empty());
  for (const auto& [shape, m] : r.parts) {
    EXPECT_EQ(shape, MeshShape::Cube);
    EXPECT_LE(glm::length(Vec3(m.model[0])), 20.0f) << "slabs far larger than the screen slow the rasteriser";
  }
  EXPECT_LT(r.parts.size(), 64u) << "the clear colour stands for every other slab";
}

class Shapes : public ::testing::TestWithParam<int> {};

TEST_P(Shapes, HaveOutwardFacingCounterClockwiseTrianglesInsideTheUnitCube) {
  // The cast relies on the MeshShape values running from 0 to kShapeCount - 1 without gaps.
  const auto shape = static_cast<MeshShape>(GetParam());
  const desktop::ShapeMesh mesh = desktop::ShapeMeshes::Make(shape);
  ASSERT_FALSE(mesh.indices.empty());
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  // With a narrow bevel every corner is where the drawing puts it.
  auto at = [&](uint16_t i) {
    const desktop::ShapeVertex& v = mesh.vertices[i];
    // Moves the corner along its bevel direction by a width of 0.05: x = 0.5 with bx = -1 lands at
    // 0.45.
    return Vec3(v.x, v.y, v.z) + 0.05f * Vec3(v.bx, v.by, v.bz);
  };
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const Vec3 a = at(mesh.indices[t]), b = at(mesh.indices[t + 1]), c = at(mesh.indices[t + 2]);
    // For corners in counter-clockwise order the cross product points at the viewer; its length is
    // twice the triangle's area.
    const Vec3 n = glm::cross(b - a, c - a);
    // A triangle collapsed to a line or point has no usable normal, so its facing cannot be
    // checked.
    if (glm::length(n) < 1e-7f) continue;
    // a + b + c is three times the centroid, so it points from the shape's centre to the face.
    // This test of facing needs the centre to lie behind every face.
    EXPECT_GT(glm::dot(n, a + b + c), 0) << "triangle " << t / 3 << " of shape " << GetParam() << " faces inwards";
    for (const Vec3& p : {a, b, c}) EXPECT_LE(std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}), 0.5001f);
  }
}

INSTANTIATE_TEST_SUITE_P(Every, Shapes, ::testing::Range(0, desktop::ShapeMeshes::kShapeCount));

TEST(Shapes, TheSimplerStandInsHaveFewerTriangles) {
  for (int s = 0; s < desktop::ShapeMeshes::kShapeCount; ++s) {
    const auto shape = static_cast<MeshShape>(s);
    const MeshShape simpler = desktop::ShapeMeshes::Simpler(shape);
    if (simpler == shape) continue;
    EXPECT_LT(desktop::ShapeMeshes::Make(simpler).indices.size(), desktop::ShapeMeshes::Make(shape).indices.size())
        << "shape " << s;
  }
}

TEST(SunsView, HoldsTheCastersTheCameraSees) {
  engine::World world;
  engine::GameObject& eye = world.CreateObject("Main Camera");
  eye.transform().SetPosition({0, 12, -12});
  eye.transform().SetLocalEulerAngles({45, 0, 0});
  auto& camera = eye.AddComponent<engine::Camera>();
  camera.orthographicSize = 4;
  const desktop::CameraView view = desktop::CameraView::Of(&camera, 640, 360);
  const Vec3 lo(-3, 0, -30), hi(3, 2, 30);  // a long line, most of it out of the picture
  const engine::Mat4 sun = desktop::ShadowMap::Fit(lo, hi, view);
  auto inside = [&](Vec3 p) {
    // There is no division by w, which is right only while the sun's matrix is a parallel
    // projection that keeps w at 1.
    const glm::vec4 q = sun * glm::vec4(p, 1);
    return std::abs(q.x) <= 1 && std::abs(q.y) <= 1 && std::abs(q.z) <= 1;
  };
  // What the camera looks at: the floor point in the middle of the picture and a caster on it.
  const desktop::CameraView::Ray middle = view.ScreenPointToRay(320, 180);
  // Follows the ray to the floor at y = 0. From a height of 12 with direction.y about -0.707, the
  // factor is about 17. It needs a ray that is not level, which the camera's 45 degree pitch
  // provides.
  const Vec3 seen = middle.origin + middle.direction * (-middle.origin.y / middle.direction.y);
  EXPECT_TRUE(inside(seen));
  EXPECT_TRUE(inside(seen + Vec3(0, 2, 0)));
  // z = 29 lies within the casters' bounds of -30 to 30, so only the camera's view can be what
  // leaves it out.
  EXPECT_FALSE(inside({0, 0, 29})) << "the map is spent on what the camera sees, not on the whole line";
}

}  // namespace
}  // namespace desktoptest
