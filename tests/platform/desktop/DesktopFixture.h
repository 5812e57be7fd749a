// An offscreen window over a fresh world, with helpers that build small scenes (a camera, boxes,
// widgets) and read back the drawn frame. Needs no display: Mesa's software renderer over EGL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/desktop/DesktopHost.h"
#include "platform/engine.h"

namespace desktoptest {

constexpr int kWidth = 640, kHeight = 360;
// The widget figures of these tests are pixels of a 1280 x 720 screen, so one of them is half a
// pixel of this window; the reference canvas (short side 1080) has 1.5 of its pixels to each.
constexpr float kUnit = 1.5f;
constexpr engine::Color kBackground{0.1f, 0.1f, 0.6f, 1};

inline bool Near(engine::Color a, engine::Color b, float tolerance = 0.03f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
inline bool Reddish(engine::Color c) { return c.r > 0.4f && c.g < 0.15f && c.b < 0.15f; }
inline bool Greenish(engine::Color c) { return c.g > 0.4f && c.r < 0.3f && c.b < 0.3f; }
inline float Saturation(engine::Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Remembers pointer presses on its object.
class PressRecorder : public engine::ComponentOf<PressRecorder> {
 public:
  int presses = 0;
  void OnPointerDown() override { ++presses; }
};

struct DesktopFixture : ::testing::Test {
  engine::World world;
  std::unique_ptr<desktop::DesktopHost> host;

  void SetUp() override {
    desktop::HostOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.offscreen = true;
    std::string error;
    host = desktop::DesktopHost::Open(o, &error);
    ASSERT_NE(host, nullptr) << "No offscreen OpenGL 3.3 context (SDL offscreen driver, EGL, Mesa llvmpipe): " << error;
  }

  // One frame as the game runs it: window events, a world step, drawing.
  void Frame() {
    host->PumpEvents(world);
    world.Step(1.0 / 60.0);
    host->Render(world);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  engine::Color Pixel(int x, int yFromTop) const { return host->ReadFrame().At(x, yFromTop); }

  engine::Camera& AddCamera(engine::Vec3 position, engine::Vec3 euler = {0, 0, 0}, bool orthographic = true,
                            float size = 5) {
    engine::GameObject& go = world.CreateObject("Main Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition(position);
    go.transform().SetLocalEulerAngles(euler);
    auto& cam = go.AddComponent<engine::Camera>();
    cam.orthographic = orthographic;
    cam.orthographicSize = size;
    cam.background = kBackground;
    return cam;
  }

  engine::GameObject& AddShape(engine::Vec3 position, engine::Color color,
                               engine::MeshRenderer::Shape shape = engine::MeshRenderer::Shape::Box,
                               engine::Transform* parent = nullptr) {
    engine::GameObject& go = world.CreateObject("Shape", parent);
    go.transform().SetPosition(position);
    auto& mr = go.AddComponent<engine::MeshRenderer>();
    mr.shape = shape;
    mr.color = color;
    return go;
  }

  engine::GameObject& AddWidget(engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 offset, engine::Vec2 size,
                                engine::Color color, engine::Transform* parent = nullptr) {
    engine::GameObject& go = world.CreateObject("Widget", parent);
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.anchor = anchor;
    rt.pivot = pivot;
    rt.offset = offset * kUnit;
    rt.size = size * kUnit;
    go.AddComponent<engine::Image>().color = color;
    return go;
  }

  engine::Button& AddButton(engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size, engine::Color color,
                            int* clicks) {
    engine::GameObject& go = AddWidget(anchor, {0.5f, 0.5f}, offset, size, color);
    auto& b = go.AddComponent<engine::Button>();
    b.image = go.GetComponent<engine::Image>();
    b.AddListener([clicks] { ++*clicks; });
    return b;
  }
};

}  // namespace desktoptest
