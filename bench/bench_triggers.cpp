// The trigger pass laid out like the production line: stands one after another along Z, each
// with its conveyor piece, its box's lip and finish trigger; products (a body, its own box and a
// turn trigger on a child) riding along Z in three lanes within x in [-1.6, 1.6]; and the tap
// area, one large box over the whole line that every product touches for as long as it lives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/engine.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kStandLength = 3;

benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BoxCollider& Trigger(World& world, const char* name, Vec3 at, Vec3 size, Transform* parent = nullptr) {
  GameObject& go = world.CreateObject(name, parent);
  go.transform().SetLocalPosition(at);
  auto& c = go.AddComponent<BoxCollider>();
  c.size = size;
  return c;
}

void BM_TriggerPassLine(benchmark::State& state) {
  const int stands = static_cast<int>(state.range(0));
  const int products = static_cast<int>(state.range(1));
  World world;
  const float length = static_cast<float>(stands) * kStandLength;
  for (int i = 0; i < stands; ++i) {
    const float z = -static_cast<float>(i) * kStandLength;
    Trigger(world, "Piece", {0, 0.5f, z - kStandLength / 2}, {1.2f, 0.2f, kStandLength});
    Trigger(world, "Lip", {1.2f, 0.3f, z - kStandLength + 0.3f}, {0.9f, 0.1f, 0.4f});
    Trigger(world, "Finish", {1.2f, 0.1f, z - kStandLength + 0.3f}, {0.6f, 0.3f, 0.6f});
  }
  if (state.range(2)) Trigger(world, "TapArea", {0, 0.5f, -length / 2}, {3.2f, 2, length + 2});
  std::vector<Transform*> moving;
  for (int i = 0; i < products; ++i) {
    GameObject& p = world.CreateObject("Product");
    p.AddComponent<Rigidbody>();
    p.AddComponent<BoxCollider>().size = Vec3(0.4f);
    Trigger(world, "TurnTrigger", {0, 0, 0}, Vec3(0.2f), &p.transform());
    moving.push_back(&p.transform());
  }
  float phase = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    phase += 0.05f;
    for (int i = 0; i < products; ++i) {
      const float along = std::fmod(phase + static_cast<float>(i) * length / static_cast<float>(products), length);
      const float lane = static_cast<float>(i % 3) - 1;
      moving[static_cast<size_t>(i)]->SetPosition({lane * 1.4f, 0.6f, -along});
    }
    world.Step(kFrame);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["per_pass"] = PerUnit(static_cast<double>(state.iterations()));
  // A quarter of what a pass (with the products' moves) took on this machine at the start of the
  // work on the frame's speed, 0.52 and 1.3 us: the pass was half of a full factory's frame, which
  // is to become four times faster.
  const double perPassUs = seconds / static_cast<double>(state.iterations()) * 1e6;
  const double budgetUs = stands <= 4 ? 0.13 : 0.33;
  state.counters["per_pass_us"] = perPassUs;
  state.counters["per_pass_budget_us"] = budgetUs;
  state.SetLabel(perPassUs <= budgetUs ? "within budget" : "over budget");
  state.counters["colliders"] = static_cast<double>(world.triggers().colliderCount());
  state.counters["contacts"] = static_cast<double>(world.triggers().contactCount());
}
// A first factory's line, and a full factory of about sixty colliders.
BENCHMARK(BM_TriggerPassLine)->Args({4, 6, 1})->Args({8, 18, 1})->ArgNames({"stands", "products", "tap_area"});

}  // namespace

BENCHMARK_MAIN();
