#include "platform/web/WebHost.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/LayoutReport.h"
#include "platform/desktop/LineView.h"
#include "platform/desktop/PointerRouter.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/World.h"
#include "platform/web/PageLayout.h"
#include "platform/web/SafeInsets.h"
#include "platform/web/WebPage.h"

namespace web {
namespace {
// A fixed-clock run fills the time between two animation frames with steps: all of it but what
// the browser keeps for itself and what drawing the last step took, and never less than the least
// slice. That time is the display's frame, or longer while the browser's GPU side cannot keep up
// with it (a software renderer), up to the longest slice.
constexpr double kDisplayFrameMs = 1000.0 / 60;
constexpr double kBrowserShareMs = 3;
constexpr double kLeastSliceMs = 4, kLongestSliceMs = 2 * kDisplayFrameMs;
constexpr double kLongestStep = 0.1;  // a stalled page steps at most this much game time at once

// The host a page hide reaches; one per page.
WebHost* g_host = nullptr;

// pagehide comes where visibilitychange may not (a page going into the back-forward cache, some
// mobile browsers closing a tab). A page back from that cache (pageshow, persisted) draws again.
// clang-format off
EM_JS(void, ListenForPageHide, (), {
  if (Module["pageHideHeard"]) return;
  Module["pageHideHeard"] = true;
  window.addEventListener("pagehide", () => { _WebPageHidden(); _WebPageLeft(); });
  window.addEventListener("pageshow", (e) => { if (e.persisted) _WebPageShown(); });
});

// Gives the current WebGL context's memory back to the browser now, not when the page's objects
// are collected: without it every reload in one browser leaves its drawing buffers behind for a
// while.
EM_JS(void, LoseCurrentContext, (), {
  const lose = GLctx && GLctx.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
});

// Whether the browser draws WebGL with a software rasteriser (SwiftShader, llvmpipe): asked of a
// throwaway canvas, since a canvas keeps the attributes of its first context. As on the desktop,
// a multisampled frame there costs every sample in shading; 1 when it does.
EM_JS(int, SoftwareWebGl, (), {
  const gl = document.createElement("canvas").getContext("webgl2");
  if (!gl) return 0;
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  const lose = gl.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
  const software = ["SwiftShader", "llvmpipe", "softpipe", "Software Rasterizer"];
  return software.some((name) => renderer.indexOf(name) >= 0) ? 1 : 0;
});

// A lost context stays lost on its canvas: a fresh copy of the canvas takes its place.
EM_JS(void, ReplaceCanvas, (const char* canvas), {
  const old = document.querySelector(UTF8ToString(canvas));
  if (!old) return;
  const fresh = old.cloneNode(false);
  old.replaceWith(fresh);
  if (Module.canvas === old) Module.canvas = fresh;
});
// clang-format on

// The page's safe-area insets (its #safe-area element is padded by env(safe-area-inset-*) over
// the whole viewport) where they fall on the canvas, in canvas pixels: top, right, bottom, left.
// Zeros without the element.
// clang-format off
EM_JS(void, CanvasInsetsOf, (const char* canvas, float* out), {
  const probe = document.getElementById("safe-area");
  const target = document.querySelector(UTF8ToString(canvas));
  if (!probe || !target) return;
  const pad = getComputedStyle(probe);
  const view = probe.getBoundingClientRect();
  const box = target.getBoundingClientRect();
  const scale = box.width > 0 ? target.width / box.width : 1;
  const inset = (padding, gap) => Math.max(0, (parseFloat(padding) || 0) - gap) * scale;
  HEAPF32[(out >> 2) + 0] = inset(pad.paddingTop, box.top - view.top);
  HEAPF32[(out >> 2) + 1] = inset(pad.paddingRight, view.right - box.right);
  HEAPF32[(out >> 2) + 2] = inset(pad.paddingBottom, view.bottom - box.bottom);
  HEAPF32[(out >> 2) + 3] = inset(pad.paddingLeft, box.left - view.left);
});
// clang-format on

struct KeyName {
  const char* code;
  engine::Key key;
};
constexpr KeyName kKeys[] = {
    {"Space", engine::Key::Space},    {"KeyM", engine::Key::M},           {"Escape", engine::Key::Escape},
    {"ArrowLeft", engine::Key::Left}, {"ArrowRight", engine::Key::Right}, {"Enter", engine::Key::Return},
};
}  // namespace

// A save asked for by the page (before it reloads itself), and every pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPageHidden() {
  if (g_host) g_host->Suspend();
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPageLeft() {
  if (g_host) g_host->ReleaseGl();
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPageShown() {
  if (g_host) g_host->RestoreGl();
}

// Tells the page the last frame's layout (Module.onGame("layout", json)), for its tests.
extern "C" EMSCRIPTEN_KEEPALIVE void WebLayoutReport() {
  if (g_host) TellPage("layout", g_host->LayoutReport());
}

struct WebHost::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::unique_ptr<desktop::SceneRenderer> scene;
  std::unique_ptr<desktop::UiRenderer> ui;
  desktop::LineView line;  // what the view frames, and the player's drags along the line
  ~Impl() { Release(); }
  // The context and the renderers on it; false (and one log line) when the browser cannot.
  bool Create(const WebHostOptions& options);
  // The renderers' GL objects, then the context itself.
  void Release() {
    if (!context) return;
    emscripten_webgl_make_context_current(context);
    ui.reset();
    scene.reset();
    LoseCurrentContext();
    emscripten_webgl_destroy_context(context);
    context = 0;
  }
};

bool WebHost::Impl::Create(const WebHostOptions& options) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  // Smooth edges on a GPU; a software rasteriser draws hard ones at a fraction of the cost.
  attrs.antialias = SoftwareWebGl() ? EM_FALSE : EM_TRUE;
  attrs.preserveDrawingBuffer = EM_TRUE;  // a screenshot of the page shows the last frame drawn
  context = emscripten_webgl_create_context(options.canvas.c_str(), &attrs);
  if (context <= 0) {
    context = 0;
    engine::Log::Error("The game cannot draw: this browser gives no WebGL 2 context");
    return false;
  }
  emscripten_webgl_make_context_current(context);
  std::string why;
  scene = std::make_unique<desktop::SceneRenderer>();
  if (!scene->Create(&why)) return engine::Log::Error("The game cannot draw: " + why), false;
  ui = std::make_unique<desktop::UiRenderer>();
  if (!ui->Create(&why)) return engine::Log::Error("The game cannot draw: " + why), false;
  ui->SetTitle(options.title);
  // The drawing states compiled at load rather than in the first frame.
  int w = 1, h = 1;
  emscripten_webgl_get_drawing_buffer_size(context, &w, &h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  scene->Warm(w, h);
  ui->Warm(w, h);
  glClearColor(0, 0, 0, 1);  // the made-up frame is never shown
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

std::unique_ptr<WebHost> WebHost::Open(engine::World& world, const WebHostOptions& options) {
  auto impl = std::make_unique<Impl>();
  if (!impl->Create(options)) return nullptr;
  return std::unique_ptr<WebHost>(new WebHost(world, options, std::move(impl)));
}

void WebHost::ReleaseGl() {
  if (!impl_->context) return;
  // What a test may still ask of the last drawn frame.
  lastLayoutJson_ = LayoutJson();
  lastLayoutReport_ = LayoutReport();
  impl_->Release();
}

void WebHost::RestoreGl() {
  if (impl_->context) return;
  Listen(false);
  ReplaceCanvas(options_.canvas.c_str());
  Listen(true);
  width_ = height_ = -1;  // the fresh canvas is sized anew
  if (!impl_->Create(options_)) impl_->Release();
}

WebHost::WebHost(engine::World& world, const WebHostOptions& options, std::unique_ptr<Impl> impl)
    : world_(world), options_(options), impl_(std::move(impl)), last_(emscripten_get_now()) {
  Listen(true);
  auto onVisibility = [](int, const EmscriptenVisibilityChangeEvent* e, void* self) -> EM_BOOL {
    auto* host = static_cast<WebHost*>(self);
    host->hidden_ = e->hidden;
    if (e->hidden)
      host->Suspend();
    else
      host->resumed_ = true;
    return EM_FALSE;
  };
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  g_host = this;
  ListenForPageHide();
  EmscriptenVisibilityChangeEvent state;
  if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = state.hidden;
  FitCanvas();
}

void WebHost::Listen(bool on) {
  const char* canvas = options_.canvas.c_str();
  void* self = on ? this : nullptr;
  auto onMouse = [](int type, const EmscriptenMouseEvent* e, void* self) -> EM_BOOL {
    auto* host = static_cast<WebHost*>(self);
    const float x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      if (!(e->buttons & 1)) return EM_FALSE;
      host->pointers_.push_back({Pointer::Move, x - host->lastX_, y - host->lastY_});
    } else if (e->button != 0) {
      return EM_FALSE;
    } else {
      host->pointers_.push_back({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? Pointer::Down : Pointer::Up, x, y});
    }
    host->lastX_ = x, host->lastY_ = y;
    return EM_TRUE;
  };
  // A touch is handled here and its default cancelled, so the browser sends no mouse press after
  // it. Every new touch is a press; the first one down holds the view until it lifts.
  auto onTouch = [](int type, const EmscriptenTouchEvent* e, void* self) -> EM_BOOL {
    auto* host = static_cast<WebHost*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const float x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        const bool holds = host->touch_ < 0;
        host->pointers_.push_back({holds ? Pointer::Down : Pointer::Tap, x, y});
        if (!holds) continue;
        host->touch_ = t.identifier;
      } else if (t.identifier != host->touch_) {
        continue;
      } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        host->pointers_.push_back({Pointer::Move, x - host->lastX_, y - host->lastY_});
      } else {
        host->pointers_.push_back({Pointer::Up, x, y});
        host->touch_ = -1;
      }
      host->lastX_ = x, host->lastY_ = y;
    }
    return EM_TRUE;
  };
  auto onWheel = [](int, const EmscriptenWheelEvent* e, void* self) -> EM_BOOL {
    // A notch is about 100 pixels, or 3 lines; the wheel turned away from the player scrolls up.
    const double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100 : e->deltaMode == DOM_DELTA_LINE ? 3 : 1;
    static_cast<WebHost*>(self)->pointers_.push_back({Pointer::Wheel, static_cast<float>(-e->deltaY / perNotch), 0});
    return EM_TRUE;
  };
  auto onKey = [](int, const EmscriptenKeyboardEvent* e, void* self) -> EM_BOOL {
    if (e->repeat) return EM_FALSE;
    for (const KeyName& k : kKeys)
      if (std::strcmp(e->code, k.code) == 0) {
        static_cast<WebHost*>(self)->keys_.push_back(static_cast<int>(k.key));
        return EM_TRUE;
      }
    return EM_FALSE;
  };
  // Off, every callback is taken away (a null callback ends the browser's listener).
  emscripten_set_mousedown_callback(canvas, self, EM_FALSE, on ? +onMouse : nullptr);
  emscripten_set_mousemove_callback(canvas, self, EM_FALSE, on ? +onMouse : nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, on ? +onMouse : nullptr);
  emscripten_set_wheel_callback(canvas, self, EM_FALSE, on ? +onWheel : nullptr);
  emscripten_set_touchstart_callback(canvas, self, EM_FALSE, on ? +onTouch : nullptr);
  emscripten_set_touchmove_callback(canvas, self, EM_FALSE, on ? +onTouch : nullptr);
  emscripten_set_touchend_callback(canvas, self, EM_FALSE, on ? +onTouch : nullptr);
  emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, on ? +onTouch : nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, on ? +onKey : nullptr);
}

WebHost::~WebHost() {
  Listen(false);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  if (g_host == this) g_host = nullptr;
}

void WebHost::Suspend() {
  world_.Suspend();
  if (onSuspend_) onSuspend_();
}

void WebHost::FitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  if (w != width_ || h != height_) {
    emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
    width_ = w, height_ = h;
  }
  float edges[4] = {};
  CanvasInsetsOf(options_.canvas.c_str(), edges);
  desktop::SafeArea::Current() =
      SafeAreaFor({edges[0], edges[1], edges[2], edges[3]}, width_, height_, {options_.notch, options_.cornerRadius});
}

std::string WebHost::LayoutReport() {
  if (!impl_->context) return lastLayoutReport_;
  return desktop::LayoutReport(world_, *impl_->ui, desktop::CameraView::Of(impl_->scene->camera(), width_, height_),
                               width_, height_);
}

void WebHost::PumpInput() {
  if (pointers_.empty() && keys_.empty()) return;  // most steps: asking the page for the canvas's box costs
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
  // CSS pixels of the canvas box to drawing-buffer pixels.
  const float sx = static_cast<float>(width_ / std::max(cssW, 1.0));
  const float sy = static_cast<float>(height_ / std::max(cssH, 1.0));
  const int w = width_, h = height_;
  engine::World& world = world_;
  for (const Pointer& p : pointers_) {
    const float x = p.x * sx, y = p.y * sy;
    switch (p.kind) {
      case Pointer::Down:
      case Pointer::Tap:
        world.input().Post([&world, w, h, x, y] { desktop::PointerRouter::Route(world, w, h, x, y); });
        if (p.kind == Pointer::Down) impl_->line.Press(world, w, h, x, y);
        break;
      case Pointer::Move: impl_->line.Move(w, h, x, y); break;
      case Pointer::Up: impl_->line.Release(); break;
      case Pointer::Wheel: impl_->line.Wheel(w, h, p.x); break;
    }
  }
  pointers_.clear();
  for (const int k : keys_) world.input().PressKey(static_cast<engine::Key>(k));
  keys_.clear();
}

void WebHost::Step() {
  if (options_.fixedDt > 0) {
    world_.Step(options_.fixedDt);
    ++fixedFrames_;
    return;
  }
  const double now = emscripten_get_now();
  // After a hidden spell the previous step is taken to be one 60th of a second ago, so the time
  // away never reaches the world.
  if (resumed_) last_ = now - 1000.0 / 60, resumed_ = false;
  // A stall of 3 seconds steps 0.1 s; the rest is dropped, not caught up, because last_ moves to
  // now.
  const double dt = std::min((now - last_) / 1000.0, kLongestStep);
  last_ = now;
  world_.Step(dt);
}

void WebHost::Render() {
  if (!impl_->context) return;  // released on pagehide: stepping goes on, drawing does not
  const double start = emscripten_get_now();
  FitCanvas();
  impl_->line.Track(world_, skippedSeconds_ + static_cast<float>(world_.time().unscaledDeltaTime));
  skippedSeconds_ = 0;
  impl_->scene->Collect(world_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  impl_->scene->Draw(width_, height_);
  impl_->ui->Draw(world_, desktop::CameraView::Of(impl_->scene->camera(), width_, height_), width_, height_,
                  impl_->scene->playingVideo());
  if (options_.finishEachFrame) {
    // A pixel read waits for the drawing itself: the browser's finish alone may return before it.
    unsigned char pixel[4];
    glReadPixels(width_ / 2, height_ / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  }
  lastRenderMs_ = emscripten_get_now() - start;
}

std::string WebHost::LayoutJson() {
  if (!impl_->context) return lastLayoutJson_;
  return PageLayout(world_, impl_->ui->layout(), desktop::CameraView::Of(impl_->scene->camera(), width_, height_),
                    width_, height_);
}

// A limit of 60 s at 0.02 s a frame is 3000 frames; rounding the quotient keeps a small
// floating-point error from adding or losing one. A limit of 0 stops before the first step.
bool WebHost::ShouldStop() const {
  if (options_.stopAfterSeconds < 0) return false;
  // On the fixed clock the run is a whole number of frames, as a headless run of the same length.
  if (options_.fixedDt > 0) return fixedFrames_ >= std::llround(options_.stopAfterSeconds / options_.fixedDt);
  return world_.time().time >= options_.stopAfterSeconds;
}

bool WebHost::AnimationFrame() {
  if (hidden_ && options_.fixedDt <= 0) return true;
  const double start = emscripten_get_now();
  // The time between animation frames, smoothed: one late frame does not stretch the next slice.
  const double between = std::clamp(start - lastFrameStart_, kDisplayFrameMs, kLongestSliceMs + kBrowserShareMs);
  frameInterval_ = lastFrameStart_ > 0 ? 0.8 * frameInterval_ + 0.2 * between : kDisplayFrameMs;
  lastFrameStart_ = start;
  const double slice = std::clamp(frameInterval_ - kBrowserShareMs - lastRenderMs_, kLeastSliceMs, kLongestSliceMs);
  bool stepped = false;
  double now = start;
  for (;;) {
    PumpInput();
    if (ShouldStop()) break;
    Step();
    stepped = true;
    if (options_.fixedDt <= 0 || (now = emscripten_get_now()) - start > slice) break;
    // A frame not drawn is not walked: its time eases the view and moves the drawn effects on
    // when the next is drawn.
    skippedSeconds_ += static_cast<float>(world_.time().unscaledDeltaTime);
    impl_->scene->SkipFrame();
  }
  if (options_.fixedDt > 0) steppingMs_ += now - start;
  if (stepped) Render();
  return !ShouldStop();
}

}  // namespace web
