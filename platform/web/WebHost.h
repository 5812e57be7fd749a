// The browser host: runs a world in a WebGL 2 canvas from the page's animation frames. The canvas
// fills its CSS box at the device pixel ratio (the page lays it out portrait-first), a press of the
// mouse or a touch is routed like a click on the desktop, a drag on the scene or the wheel looks
// along the line as on the desktop, and a hidden tab pauses the world; when
// it shows again the clock goes on from where it stopped, without the time away. Hidden, or on
// pagehide, the world is suspended first: the game saves what it has, and the save is written at
// once, since a page out of sight may be ended without another word.
//
// Widgets keep off the screen's notch and rounded corners: the page's env(safe-area-inset-*) that
// fall on the canvas become the game's safe area each frame (platform/web/SafeInsets), never less
// than the page's safeArea option.
//
// On the real clock each animation frame steps the world once. On the fixed clock (a run of a set
// length, the autoplay test hook) each animation frame steps as many fixed frames as fit in the
// display's frame beside drawing, and draws the last only: the frames between are not walked for
// drawing, so the run goes as fast as the browser allows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

namespace engine {
class World;
}

namespace web {

struct WebHostOptions {
  std::string canvas = "#canvas";
  double fixedDt = 0;                 // above 0: the fixed clock, this many seconds a frame
  double stopAfterSeconds = -1;       // of game time; below 0, the run does not end by itself
  bool finishEachFrame = false;       // waits for the GL to finish each drawn frame (measuring)
  float notch = 0, cornerRadius = 0;  // the least safe area, in canvas pixels (safeArea=NOTCH,CORNER)
  std::string title = "Factory";      // the game's name, which the splash shows under its logo
};

class WebHost : public engine::Host {
 public:
  // Makes the WebGL 2 context on the canvas and the renderers; nullptr (and one log line) if the
  // browser cannot.
  static std::unique_ptr<WebHost> Open(engine::World& world, const WebHostOptions& options);
  ~WebHost() override;

  void PumpInput() override;
  void Step() override;
  void Render() override;
  void Present() override {}  // the browser shows the canvas after each animation frame
  bool ShouldStop() const override;

  // One animation frame's work: input, one step or a slice of fixed steps, drawing. Returns false
  // once the run is over.
  bool AnimationFrame();
  // Milliseconds the last drawn frame took to draw: the renderers' work and the GL calls, and the
  // GL's own work too with finishEachFrame.
  double lastRenderMs() const { return lastRenderMs_; }
  bool paused() const { return hidden_; }
  // On the fixed clock: the frames stepped, and the milliseconds the stepping took (input and the
  // view's easing included, drawing not).
  int64_t fixedFrames() const { return fixedFrames_; }
  double steppingMs() const { return steppingMs_; }
  // The last drawn frame's widgets and colliders on the canvas, as JSON (web::PageLayout).
  std::string LayoutJson();
  // Suspends the world (engine::World::Suspend), then calls the run's onSuspend.
  void Suspend();
  // What the run does after the world is suspended (tells the page what was saved).
  void SetOnSuspend(std::function<void()> onSuspend) { onSuspend_ = std::move(onSuspend); }
  // The last drawn frame's safe area, widgets and scene parts as JSON (desktop::LayoutReport).
  std::string LayoutReport();
  // On pagehide the WebGL context and every buffer and texture on it are given back, so that a
  // page that is left or reloaded holds no GPU memory; a page back from the back-forward cache
  // makes them again on a fresh canvas. In between the world steps and nothing is drawn.
  void ReleaseGl();
  void RestoreGl();

 private:
  struct Impl;
  WebHost(engine::World& world, const WebHostOptions& options, std::unique_ptr<Impl> impl);
  // Sizes the canvas to its box at the device pixel ratio and takes the page's safe area.
  void FitCanvas();
  // Listens to the pointer and the keys on the canvas and the window, or with false no longer.
  void Listen(bool on);

  engine::World& world_;
  WebHostOptions options_;
  std::unique_ptr<Impl> impl_;
  std::function<void()> onSuspend_;
  double last_ = 0;       // the page's clock at the previous step, in ms
  bool hidden_ = false;   // the tab is hidden: no steps until it shows again
  bool resumed_ = false;  // shown again: the next step starts the clock afresh
  double lastRenderMs_ = 0;
  double steppingMs_ = 0;
  float skippedSeconds_ = 0;                       // real time of the frames stepped since the last drawn one
  double lastFrameStart_ = 0;                      // the page's clock at the last animation frame, in ms
  double frameInterval_ = 1000.0 / 60;             // between animation frames, smoothed, in ms
  std::string lastLayoutJson_, lastLayoutReport_;  // the last drawn frame's, while released
  int64_t fixedFrames_ = 0;
  int width_ = 1, height_ = 1;
  // The player's hand on the canvas, in CSS pixels of the canvas box, in the order it came.
  struct Pointer {
    enum Kind { Down, Tap, Move, Up, Wheel } kind;  // a Tap presses without holding the view
    float x, y;                                     // Down, Tap: where; Move: by how much; Wheel: notches in x
  };
  std::vector<Pointer> pointers_;
  float lastX_ = 0, lastY_ = 0;  // where the held mouse or the first touch was last
  int touch_ = -1;               // the touch that holds the view, or -1
  std::vector<int> keys_;
};

}  // namespace web
