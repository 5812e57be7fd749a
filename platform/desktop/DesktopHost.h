// The desktop window of the game: an SDL2 window (or an offscreen one, for screenshots and
// tests with no display) with an OpenGL 3.3 context that draws a world, turns clicks and keys
// into the world's input and drags into looks along the line, holds 60 frames per second and
// writes PNG screenshots. WindowHost and OffscreenHost run a world in it frame by frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace engine {
class World;
}
union SDL_Event;
struct SDL_Window;

namespace desktop {

struct HostOptions {
  int width = 1280, height = 720;
  bool offscreen = false;  // no visible window; needs no display (Mesa's software renderer)
  std::string title = "Factory";
  std::string videoDriver;            // forces an SDL video driver by name; empty: offscreen or the system's
  float notch = 0, cornerRadius = 0;  // the screen's safe area, in pixels (a phone's notch and corners)
  // Samples a pixel the frames are drawn with, where the driver offers them (edges come out
  // smooth); 1 draws hard edges. 0: 4 on a GPU, 1 on a software renderer, which pays for every
  // sample on the CPU in every frame. A screenshot, one frame, can afford them anywhere.
  int samples = 0;
};

// A drawn frame, top row first, four bytes (red, green, blue, alpha) per pixel.
struct FrameImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // The colour at pixel (x, y) from the top left, each channel 0 to 1.
  engine::Color At(int x, int y) const;
};

// Something drawn over the game in the window, such as a tool panel: it sees each window event
// before the game and may keep it, and draws after the world in every rendered frame.
class WindowOverlay {
 public:
  virtual ~WindowOverlay() = default;
  // True keeps the event from the game (a click on the panel, a key typed into it).
  virtual bool TakeEvent(const SDL_Event& event) = 0;
  // Draws into the frame being built, width x height pixels.
  virtual void Draw(int width, int height) = 0;
};

class DesktopHost {
 public:
  // Opens the window and its GL context; nullptr, with the reason in *error, when it cannot.
  static std::unique_ptr<DesktopHost> Open(const HostOptions& options, std::string* error);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // Handles the window's events: a click is routed (button, else tap on a collider) and keys are
  // pressed in world's input, both for its next frame; a drag that starts on the scene, or the
  // wheel, looks along the line the view frames (LineView); a close request is remembered.
  void PumpEvents(engine::World& world);
  bool closeRequested() const;

  // Advances the view's framing and the drawn effects (animator motions, particle bursts, trails)
  // by the frame that world just stepped, without drawing. Every stepped frame needs Track or
  // Render, not both.
  void Track(engine::World& world);
  // Track, then draws the world into the frame being built.
  void Render(engine::World& world);
  // The frame being built (call after Render, before Present).
  FrameImage ReadFrame() const;
  // Writes the frame being built as a PNG; false (and one log line) when it cannot.
  bool SaveScreenshot(const std::string& path) const;
  // Writes what the frame being built is made of (widget rectangles, the screen rectangles of the
  // scene's shapes) as JSON; false (and one log line) when it cannot.
  bool WriteLayoutReport(engine::World& world, const std::string& path) const;
  // Waits until the GL has finished drawing the frame (benchmarks measure the whole cost).
  void Finish();
  // Shows the frame, then waits out the rest of its slot at the world's target frame rate (60
  // when unset).
  void Present(engine::World& world);

  // Drawable size in pixels; the layout follows it when the window is resized.
  // Samples a pixel of what frames are drawn into (1: edges are not smoothed).
  int samples() const;
  int width() const;
  int height() const;
  void Resize(int width, int height);

  // Puts a click at pixel (x, y) from the top left, or a key press, into the window's event queue
  // as if the user did it (tests, scripted demos); PumpEvents delivers it.
  void SimulateClick(int x, int y);
  // A press at (x0, y0), a move to (x1, y1) with the button held, and the release there.
  void SimulateDrag(int x0, int y0, int x1, int y1);
  // Wheel notches, away from the user positive.
  void SimulateWheel(int notches);
  void SimulateKey(engine::Key key);
  void SimulateClose();

  // Puts overlay over the game from now on (nullptr: none); it must outlive its use here.
  void SetOverlay(WindowOverlay* overlay);
  // The SDL window and its GL context, for an overlay that draws with its own library.
  SDL_Window* sdlWindow() const;
  void* glContext() const;

  struct Stats {
    int meshes = 0, particles = 0, trails = 0, widgets = 0, drawCalls = 0, uiDrawCalls = 0;
    int triangles = 0;      // of the scene's shapes, the shadow map's included
    int textsRendered = 0;  // strings laid out from the glyph atlas since opening
  };
  Stats stats() const;

 private:
  struct Impl;
  explicit DesktopHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
