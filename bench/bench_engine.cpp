// Costs of the engine's per-frame work: Update dispatch, routine resumes, the trigger pass of a
// production line, copying a product, world matrices and collider body lookups. Counters print the per-unit figures
// directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/engine.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Per-unit time: iterations x units per iteration, shown as seconds per unit.
benchmark::Counter PerUnit(double units) {
  return benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class Ticker : public ComponentOf<Ticker> {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

class Host : public ComponentOf<Host> {};

void BM_UpdateOverActiveObjects(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world;
  for (int i = 0; i < objects; ++i) world.CreateObject("ticker").AddComponent<Ticker>();
  world.Step(kFrame);  // runs the Starts
  for (auto _ : state) world.Step(kFrame);
  state.counters["per_object_frame"] = PerUnit(static_cast<double>(state.iterations()) * objects);
}
BENCHMARK(BM_UpdateOverActiveObjects)->Arg(1000);

int64_t g_resumes = 0;

Routine WaitShortTimes(double wait) {
  for (;;) {
    co_await WaitSeconds(wait);
    ++g_resumes;
  }
}

Routine WaitFrames() {
  for (;;) {
    co_await NextFrame();
    ++g_resumes;
  }
}

// Many routines on few objects, each waiting a few frames' worth of game time at a time.
void BM_RoutineResumes(benchmark::State& state) {
  const int routines = static_cast<int>(state.range(0));
  const bool frames = state.range(1) != 0;
  World world;
  std::vector<Host*> hosts;
  for (int i = 0; i < 10; ++i) hosts.push_back(&world.CreateObject("host").AddComponent<Host>());
  for (int i = 0; i < routines; ++i)
    hosts[i % hosts.size()]->StartRoutine(frames ? WaitFrames() : WaitShortTimes(kFrame * (1 + i % 5)));
  world.Step(kFrame);
  g_resumes = 0;
  for (auto _ : state) world.Step(kFrame);
  state.counters["per_resume"] = PerUnit(static_cast<double>(g_resumes));
  state.counters["resumes_per_frame"] = static_cast<double>(g_resumes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineResumes)->Args({1000, 0})->Args({1000, 1})->ArgNames({"routines", "next_frame"});

Routine WaitSpreadTimes(double first) {
  double wait = first;
  for (;;) {
    co_await WaitSeconds(wait);
    ++g_resumes;
    wait = 0.05 + std::fmod(wait * 7.31, 1.95);
  }
}

// Waits that are no multiple of the frame, on a clock whose frames vary like a window's: few
// routines share a deadline, so each frame's due routines must be put in order one by one.
void BM_RoutineResumesUnevenClock(benchmark::State& state) {
  const int routines = static_cast<int>(state.range(0));
  World world;
  std::vector<Host*> hosts;
  for (int i = 0; i < 10; ++i) hosts.push_back(&world.CreateObject("host").AddComponent<Host>());
  for (int i = 0; i < routines; ++i) hosts[i % hosts.size()]->StartRoutine(WaitSpreadTimes(0.05 + 0.00019 * i));
  world.Step(kFrame);
  g_resumes = 0;
  int frame = 0;
  for (auto _ : state) world.Step(1.0 / 90 + (++frame % 7) * (1.0 / 40 - 1.0 / 90) / 6);
  state.counters["per_resume"] = PerUnit(static_cast<double>(g_resumes));
  state.counters["resumes_per_frame"] = static_cast<double>(g_resumes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineResumesUnevenClock)->Arg(10000)->ArgNames({"routines"});

// A line's worth of colliders: slots and workers that stand still, products that ride past them.
void BM_TriggerPass(benchmark::State& state) {
  const int still = static_cast<int>(state.range(0));
  const int moving = static_cast<int>(state.range(1));
  World world;
  for (int i = 0; i < still; ++i) {
    GameObject& slot = world.CreateObject("slot");
    slot.transform().SetPosition({static_cast<float>(i % 35) * 1.5f, 0, static_cast<float>(i / 35) * 3.0f});
    slot.AddComponent<BoxCollider>().size = {0.8f, 1, 0.8f};
  }
  std::vector<Transform*> products;
  for (int i = 0; i < moving; ++i) {
    GameObject& p = world.CreateObject("product");
    p.AddComponent<Rigidbody>();
    p.AddComponent<SphereCollider>().radius = 0.3f;
    p.AddComponent<MeshRenderer>();
    products.push_back(&p.transform());
  }
  // The conveyor pieces products ride on: each frame one product moves to the next piece.
  std::vector<Transform*> pieces;
  for (int i = 0; i < 3; ++i) pieces.push_back(&world.CreateObject("piece").transform());
  const float length = 35 * 1.5f;
  float phase = 0;
  size_t frame = 0;
  for (auto _ : state) {
    phase += 0.05f;
    ++frame;
    products[frame % products.size()]->SetParent(pieces[frame % pieces.size()]);
    for (int i = 0; i < moving; ++i) {
      const float x = std::fmod(phase + static_cast<float>(i) * length / static_cast<float>(moving), length);
      products[static_cast<size_t>(i)]->SetPosition({x, 0, static_cast<float>(i % 3) * 3.0f});
    }
    world.Step(kFrame);
  }
  state.counters["per_collider"] = PerUnit(static_cast<double>(state.iterations()) * (still + moving));
  state.counters["contacts"] = static_cast<double>(world.triggers().contactCount());
}
BENCHMARK(BM_TriggerPass)->Args({70, 30})->ArgNames({"still", "moving"});

// A product: a root with its body, collider and state, and seven parts.
class ProductState : public ComponentOf<ProductState> {
 public:
  int form = 0;
  Ref<GameObject> model;
  std::vector<GameObject*> forms;
  void VisitRefs(CloneMap& map) override {
    map(model);
    map(forms);
  }
};

GameObject& MakeProduct(Prefab& prefab) {
  GameObject& root = prefab.Create("Product");
  root.SetTag("ProductObj");
  root.AddComponent<Rigidbody>();
  root.AddComponent<BoxCollider>();
  auto& ps = root.AddComponent<ProductState>();
  for (int i = 0; i < 7; ++i) {
    GameObject& part = prefab.Create("form", &root.transform());
    part.AddComponent<MeshRenderer>();
    if (i > 0) part.SetActive(false);
    ps.forms.push_back(&part);
  }
  ps.model = ps.forms.front();
  return root;
}

void BM_InstantiateProduct(benchmark::State& state) {
  World world;
  Prefab prefab;
  GameObject& root = MakeProduct(prefab);
  constexpr int kBatch = 256;
  std::vector<GameObject*> made;
  made.reserve(kBatch);
  float x = 0;
  for (auto _ : state) {
    // Spread out, so that the trigger pass of the clean-up frame does not see them all touch.
    made.push_back(&world.Instantiate(root, {x += 2, 0, 0}, Quat(1, 0, 0, 0)));
    if (made.size() == kBatch) {
      state.PauseTiming();
      for (GameObject* g : made) world.Destroy(*g);
      world.Step(kFrame);
      made.clear();
      x = 0;
      state.ResumeTiming();
    }
  }
  state.counters["per_object"] = PerUnit(static_cast<double>(state.iterations()) * 8);
}
BENCHMARK(BM_InstantiateProduct);

// The end of a frame in which many products go at once (a scene change, a factory switch).
void BM_DestroyManyProducts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  Prefab prefab;
  GameObject& root = MakeProduct(prefab);
  std::vector<GameObject*> made;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count; ++i) made.push_back(&world.Instantiate(root, {2.0f * i, 0, 0}, Quat(1, 0, 0, 0)));
    state.ResumeTiming();
    for (GameObject* g : made) world.Destroy(*g);
    world.Step(kFrame);
    made.clear();
  }
  state.counters["per_product"] = PerUnit(static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_DestroyManyProducts)->Arg(1000);

// World matrices renewed after a parent moved: a turned, scaled root and its children, as a
// conveyor carries its products.
void BM_LocalToWorld(benchmark::State& state) {
  const int children = static_cast<int>(state.range(0));
  World world;
  GameObject& root = world.CreateObject("belt");
  root.transform().SetLocalEulerAngles({0, 90, 0});
  root.transform().SetLocalScale({1, 1, 2});
  std::vector<Transform*> kids;
  for (int i = 0; i < children; ++i) {
    Transform& t = world.CreateObject("product", &root.transform()).transform();
    t.SetLocalPosition({0.1f * i, 0.5f, -0.2f * i});
    t.SetLocalEulerAngles({0, 10.0f * i, 0});
    kids.push_back(&t);
  }
  float z = 0;
  for (auto _ : state) {
    z += 0.01f;
    root.transform().SetLocalPosition({0, 0, z});
    benchmark::DoNotOptimize(root.transform().localToWorld());
    for (Transform* t : kids) benchmark::DoNotOptimize(t->localToWorld());
  }
  state.counters["per_matrix"] = PerUnit(static_cast<double>(state.iterations()) * (children + 1));
}
BENCHMARK(BM_LocalToWorld)->Arg(100);

// Each collider's body looked up once a frame while, elsewhere in the scene, one object is
// re-parented every frame (a product handed from a worker to a stand).
void BM_AttachedRigidbodyUnderReparenting(benchmark::State& state) {
  const int colliders = static_cast<int>(state.range(0));
  World world;
  std::vector<Collider*> all;
  for (int i = 0; i < colliders; ++i) {
    GameObject& cart = world.CreateObject("cart");
    cart.AddComponent<Rigidbody>();
    GameObject& crate = world.CreateObject("crate", &cart.transform());
    GameObject& box = world.CreateObject("box", &crate.transform());
    all.push_back(&box.AddComponent<BoxCollider>());
  }
  Transform& worker = world.CreateObject("worker").transform();
  Transform& stand = world.CreateObject("stand").transform();
  Transform& product = world.CreateObject("product").transform();
  bool atStand = false;
  for (auto _ : state) {
    atStand = !atStand;
    product.SetParent(atStand ? &stand : &worker);
    for (Collider* c : all) benchmark::DoNotOptimize(c->attachedRigidbody());
  }
  state.counters["per_lookup"] = PerUnit(static_cast<double>(state.iterations()) * colliders);
}
BENCHMARK(BM_AttachedRigidbodyUnderReparenting)->Arg(60);

}  // namespace

BENCHMARK_MAIN();
