// Cost of one drawn frame offscreen (Mesa's software renderer on this machine): the real main
// scene restored from a save of the last factory with every stand built and all 28 slots worked,
// at landscape 1280 x 720 and portrait 1080 x 1920 (median and 90th percentile of the frames);
// and a synthetic scene the size of a full factory: about 300 shapes, 40 widgets and 20 texts,
// with working animators, particle bursts, product trails and a money counter that changes each
// frame.
#include <benchmark/benchmark.h>

#ifdef FACTORY_DESKTOP_BACKEND
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/resource.h>

#include "game/control/FinishedFloor.h"
#include "game/control/MainSceneBuilder.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/engine.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kBudgetMs = 1000.0 / 60.0;
// What the full factory's frame may cost: a quarter of a 60 Hz frame, the rest left to the game
// and a slower machine. The first frame may cost a little more, but no shader compiles in it.
constexpr double kFrameBudgetMs = kBudgetMs / 4;
constexpr double kFirstFrameBudgetMs = 20;

GameObject& Shape(World& w, MeshRenderer::Shape shape, Vec3 position, Vec3 scale, Color color,
                  Transform* parent = nullptr) {
  GameObject& go = w.CreateObject("shape", parent);
  go.transform().SetLocalPosition(position);
  go.transform().SetLocalScale(scale);
  auto& mr = go.AddComponent<MeshRenderer>();
  mr.shape = shape;
  mr.color = color;
  return go;
}

GameObject& Widget(World& w, Vec2 anchor, Vec2 offset, Vec2 size, Color color) {
  GameObject& go = w.CreateObject("widget");
  auto& rt = go.AddComponent<RectTransform>();
  rt.anchor = anchor;
  rt.offset = offset;
  rt.size = size;
  go.AddComponent<Image>().color = color;
  return go;
}

// A factory's worth of drawing: floor, 4 stands of 7 slots with workers, 40 products.
struct FactoryScene {
  World world;
  std::vector<Animator*> workers;
  std::vector<ParticleSystem*> effects;
  std::vector<Transform*> products;
  std::vector<MeshRenderer*> belts;
  Text* money = nullptr;

  FactoryScene() {
    GameObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({-14, 16, -14});
    cam.transform().SetLocalEulerAngles({40, 45, 0});
    cam.AddComponent<Camera>().orthographicSize = 9;
    Shape(world, MeshRenderer::Shape::Box, {0, -0.6f, 0}, {30, 0.2f, 30}, {0.85f, 0.85f, 0.8f, 1});
    for (int s = 0; s < 4; ++s) Stand(static_cast<float>(s) * 4 - 6);
    const float rows[] = {-12, -11, 12, 13};
    for (int d = 0; d < 100; ++d)
      Shape(world, MeshRenderer::Shape::Box, {-12 + static_cast<float>(d % 25), 0.5f, rows[d / 25]}, {0.8f, 2, 0.8f},
            {0.6f, 0.6f, 0.7f, 1});
    for (int p = 0; p < 40; ++p) Product(p);
    Hud();
  }

  void Stand(float z) {
    GameObject& belt = Shape(world, MeshRenderer::Shape::Belt, {0, 0, z}, {20, 0.3f, 1.2f}, {0.3f, 0.3f, 0.35f, 1});
    belts.push_back(belt.GetComponent<MeshRenderer>());
    for (int i = 0; i < 7; ++i) {
      const float x = -9 + static_cast<float>(i) * 3;
      Shape(world, MeshRenderer::Shape::Box, {x, 0, z + 1.5f}, {1.2f, 0.4f, 1.2f}, {0.5f, 0.5f, 0.55f, 1});
      GameObject& worker = world.CreateObject("worker");
      worker.transform().SetLocalPosition({x, 0.8f, z + 1.5f});
      workers.push_back(&worker.AddComponent<Animator>());
      Shape(world, MeshRenderer::Shape::Cylinder, {0, 0, 0}, {0.6f, 1, 0.6f}, {0.2f, 0.5f, 0.9f, 1},
            &worker.transform());
      Shape(world, MeshRenderer::Shape::Sphere, {0, 0.8f, 0}, {0.5f, 0.5f, 0.5f}, {1, 0.8f, 0.6f, 1},
            &worker.transform());
      Shape(world, MeshRenderer::Shape::Cone, {0, 1.2f, 0}, {0.4f, 0.4f, 0.4f}, {0.9f, 0.2f, 0.2f, 1},
            &worker.transform());
      GameObject& fx = world.CreateObject("money effect", &worker.transform());
      effects.push_back(&fx.AddComponent<ParticleSystem>());
    }
  }

  void Product(int p) {
    GameObject& root = world.CreateObject("product");
    root.transform().SetLocalPosition({-10 + static_cast<float>(p % 10) * 2, 0.5f, static_cast<float>(p / 10) * 4 - 6});
    auto& trail = root.AddComponent<TrailRenderer>();
    trail.time = 0.4f;
    Shape(world, MeshRenderer::Shape::Box, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.6f, 0.1f, 1}, &root.transform());
    Shape(world, MeshRenderer::Shape::Sphere, {0, 0.4f, 0}, {0.3f, 0.3f, 0.3f}, {0.2f, 0.8f, 0.3f, 1},
          &root.transform());
    products.push_back(&root.transform());
  }

  void Hud() {
    for (int i = 0; i < 20; ++i) {
      GameObject& row =
          Widget(world, {0, 1}, {120, -40 - 30.0f * static_cast<float>(i % 10)}, {220, 26}, {0, 0, 0, 0.35f});
      if (i >= 10) row.GetComponent<RectTransform>()->anchor = {1, 1};
      auto& t = row.AddComponent<Text>();
      t.text = "Factory " + std::to_string(i) + ": $" + std::to_string(100 + i * 37) + "/s";
      t.fontSize = 20;
    }
    for (int i = 0; i < 20; ++i) {
      GameObject& w =
          Widget(world, {0.5f, 0}, {-475 + 50.0f * static_cast<float>(i), 60}, {44, 44}, {0.2f, 0.7f, 0.3f, 1});
      auto& b = w.AddComponent<Button>();
      b.image = w.GetComponent<Image>();
      b.interactable = i % 3 != 0;
      w.GetComponent<Image>()->fillAmount = static_cast<float>(i % 5 + 1) / 5;
    }
    money = &world.CreateObject("money").AddComponent<Text>();
    money->gameObject().AddComponent<RectTransform>().anchor = {0.5f, 1};
    money->fontSize = 40;
  }

  // What the game changes in a frame: products move, belts scroll, a worker works, money grows.
  void Animate(int64_t frame) {
    for (size_t i = 0; i < products.size(); ++i) {
      Vec3 p = products[i]->localPosition();
      p.x = p.x > 10 ? -10 : p.x + 0.05f;
      products[i]->SetLocalPosition(p);
    }
    for (MeshRenderer* b : belts) b->textureOffset.y += 0.02f;
    const size_t k = static_cast<size_t>(frame) % workers.size();
    workers[k]->SetTrigger("Working");
    workers[k]->SetTrigger("Idle");
    if (frame % 6 == 0) effects[k]->Play();
    money->text = "$" + std::to_string(1000 + frame * 7);
  }
};

std::unique_ptr<desktop::DesktopHost> OpenOffscreen(benchmark::State& state, int width = 1280, int height = 720) {
  desktop::HostOptions o;
  o.offscreen = true;
  o.width = width;
  o.height = height;
  std::string error;
  auto host = desktop::DesktopHost::Open(o, &error);
  if (!host) state.SkipWithError(("no offscreen OpenGL: " + error).c_str());
  return host;
}

void ReportFrame(benchmark::State& state, double totalMs) {
  const double ms = totalMs / static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = ms;
  state.counters["budget_share_pct"] = 100.0 * ms / kBudgetMs;
}

// Everything a drawn frame costs: the scene walk, the upload and the software rasteriser.
void BM_RenderFactoryFrame(benchmark::State& state) {
  FactoryScene scene;
  auto host = OpenOffscreen(state);
  if (!host) return;
  int64_t frame = 0;
  scene.world.Step(kFrame);
  host->Render(scene.world);
  host->Finish();
  double totalMs = 0;
  for (auto _ : state) {
    scene.Animate(++frame);
    scene.world.Step(kFrame);
    const auto start = std::chrono::steady_clock::now();
    host->Render(scene.world);
    host->Finish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  ReportFrame(state, totalMs);
  const auto s = host->stats();
  state.counters["meshes"] = s.meshes;
  state.counters["widgets"] = s.widgets;
  state.counters["draw_calls"] = s.drawCalls;
}
BENCHMARK(BM_RenderFactoryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

double Percentile(std::vector<double> ms, double share) {
  if (ms.empty()) return 0;
  const size_t k = std::min(ms.size() - 1, static_cast<size_t>(share * static_cast<double>(ms.size())));
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(k), ms.end());
  return ms[k];
}

void LoadFullFactory(engine::World& world) {
  engine::Log::SetQuiet(true);
  auto store = engine::MakeMemoryPreferenceStore();
  SeedFinishedFloor(*store);
  world.SetPrefs(std::move(store));
  MainSceneBuilder::Register(world.scenes(), 2);
  world.scenes().LoadSceneNow(MainSceneBuilder::kName);
}

// The figures to print beside their budgets once every benchmark has run: a benchmark runs more
// than once while the library settles its number of iterations, and the last run's figure counts.
struct Figure {
  double ms, budgetMs;
};
std::map<std::string, Figure>& Figures() {
  static std::map<std::string, Figure> figures;
  return figures;
}
void PrintAgainstBudget(const std::string& what, double ms, double budgetMs) { Figures()[what] = {ms, budgetMs}; }

// The game's own full factory, a few seconds in (products on the belts, workers at work), drawn
// frame after frame at the size given by the arguments.
void BM_RenderFullFactory(benchmark::State& state) {
  engine::World world;
  LoadFullFactory(world);
  auto host = OpenOffscreen(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!host) return;
  for (int i = 0; i < 300; ++i) {
    world.Step(kFrame);
    host->Track(world);
  }
  std::vector<double> frames;
  const double cpuBefore = ProcessCpuMs();
  for (auto _ : state) {
    world.Step(kFrame);
    const auto start = std::chrono::steady_clock::now();
    host->Render(world);
    host->Finish();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double cpuMs = ProcessCpuMs() - cpuBefore;
  // The drawn frame itself, to look at: BENCH_RENDER_SHOT=prefix writes prefix-WxH.png.
  if (const char* shot = std::getenv("BENCH_RENDER_SHOT"))
    host->SaveScreenshot(std::string(shot) + "-" + std::to_string(state.range(0)) + "x" +
                         std::to_string(state.range(1)) + ".png");
  double total = 0;
  for (double f : frames) total += f;
  ReportFrame(state, total);
  state.counters["median_ms"] = Percentile(frames, 0.5);
  state.counters["p90_ms"] = Percentile(frames, 0.9);
  state.counters["p90_budget_pct"] = 100.0 * Percentile(frames, 0.9) / kBudgetMs;
  PrintAgainstBudget("full factory " + std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + " p90",
                     Percentile(frames, 0.9), kFrameBudgetMs);
  // All threads' processor time per frame (the rasteriser's threads included): steadier than the
  // wall clock on a busy machine, where a frame waits for its slowest thread.
  state.counters["cpu_ms_all_threads"] = cpuMs / static_cast<double>(frames.size());
  const auto s = host->stats();
  state.counters["meshes"] = s.meshes;
  state.counters["particles"] = s.particles;
  state.counters["widgets"] = s.widgets;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["ui_draw_calls"] = s.uiDrawCalls;
  state.counters["triangles"] = s.triangles;
}
BENCHMARK(BM_RenderFullFactory)->Args({1280, 720})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// The first frame a freshly opened host draws of the full factory at 1080 x 1920, and what opening
// it took: a program the driver meets for the first time in a frame is compiled there.
void BM_FirstFullFactoryFrame(benchmark::State& state) {
  std::vector<double> firsts, opens;
  for (auto _ : state) {
    engine::World world;
    LoadFullFactory(world);
    world.Step(kFrame);
    const auto opening = std::chrono::steady_clock::now();
    auto host = OpenOffscreen(state, 1080, 1920);
    if (!host) return;
    const auto start = std::chrono::steady_clock::now();
    host->Render(world);
    host->Finish();
    const auto end = std::chrono::steady_clock::now();
    opens.push_back(std::chrono::duration<double, std::milli>(start - opening).count());
    firsts.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  state.counters["first_frame_ms"] = Percentile(firsts, 0.5);
  state.counters["open_ms"] = Percentile(opens, 0.5);
  PrintAgainstBudget("first full-factory frame 1080x1920 (median)", Percentile(firsts, 0.5), kFirstFrameBudgetMs);
}
BENCHMARK(BM_FirstFullFactoryFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under every frame: clearing and finishing an empty 1280 x 720 picture.
void BM_RenderEmptyFrame(benchmark::State& state) {
  World world;
  GameObject& cam = world.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  auto host = OpenOffscreen(state);
  if (!host) return;
  double totalMs = 0;
  for (auto _ : state) {
    world.Step(kFrame);
    const auto start = std::chrono::steady_clock::now();
    host->Render(world);
    host->Finish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  ReportFrame(state, totalMs);
}
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frames a screenshot run does not draw: only the walk that moves the drawn effects on.
void BM_TrackFactoryFrame(benchmark::State& state) {
  FactoryScene scene;
  auto host = OpenOffscreen(state);
  if (!host) return;
  int64_t frame = 0;
  double totalMs = 0;
  for (auto _ : state) {
    scene.Animate(++frame);
    scene.world.Step(kFrame);
    const auto start = std::chrono::steady_clock::now();
    host->Track(scene.world);
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  ReportFrame(state, totalMs);
}
BENCHMARK(BM_TrackFactoryFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [what, f] : Figures())
    std::printf("%s: %.2f ms against a budget of %.2f ms: %s\n", what.c_str(), f.ms, f.budgetMs,
                f.ms <= f.budgetMs ? "within" : "OVER");
  return 0;
}
#else
#include <cstdio>
int main() { std::puts("bench_render: built without the desktop window"); }
#endif
