// The SDL2 window and GL context around the scene and widget renderers, the event pump and
// the screenshot writer.
#include "platform/desktop/DesktopHost.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/LayoutReport.h"
#include "platform/desktop/LineView.h"
#include "platform/desktop/OffscreenTarget.h"
#include "platform/desktop/PointerRouter.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/UiLayout.h"
#include "platform/desktop/UiRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace desktop {
namespace {

// Opens an SDL window with an OpenGL 3.3 core context, shown or hidden, and runs frames through
// it. PumpEvents hands input to the world and the line view, Render draws scene, widgets and
// overlay into the back buffer or an offscreen target, and Present swaps and paces. Impl owns the
// SDL and GL objects and tears down whatever Open got as far as making. The Simulate calls push
// events onto the queue PumpEvents drains, so they take the path of real input. With a window,
// ReadFrame belongs between Render and Present, as a swap leaves the back buffer undefined.
constexpr const char* kOffscreenDriver = "offscreen";

struct KeyName {
  SDL_Keycode sdl;
  engine::Key key;
};
// Read in both directions: PumpEvents turns SDL keys into engine keys and SimulateKey goes the
// other way, so a key added here works in both.
constexpr KeyName kKeys[] = {
    {SDLK_SPACE, engine::Key::Space}, {SDLK_m, engine::Key::M},         {SDLK_ESCAPE, engine::Key::Escape},
    {SDLK_LEFT, engine::Key::Left},   {SDLK_RIGHT, engine::Key::Right}, {SDLK_RETURN, engine::Key::Return},
};

// Must run before the video subsystem starts, which is when SDL reads the hint. A named driver
// wins over the offscreen flag, and the override priority wins over SDL's environment variable;
// with neither set, the hint goes back to its default.
void ChooseVideoDriver(const HostOptions& o) {
  const std::string forced = !o.videoDriver.empty() ? o.videoDriver : (o.offscreen ? kOffscreenDriver : "");
  if (forced.empty()) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  } else {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, forced.c_str(), SDL_HINT_OVERRIDE);
  }
}

// Samples a pixel unless the options say otherwise, where the driver offers them: the stands'
// edges and the belts' stripes come out smooth.
constexpr int kSamples = 4;

// Mesa's and the browsers' software rasterisers: a multisampled frame there costs about two and a
// half times the CPU of a plain one (bench_render), too much to pay in every frame.
bool SoftwareRenderer() {
  // Needs a current context. A null name becomes an empty string, matches nothing and so counts as
  // hardware.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (renderer.find(software) != std::string::npos) return true;
  return false;
}

// Sets what the next window and context are created with, so it has to come before both. The reset
// clears what an earlier try asked for.
void AskForContext(int samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

engine::Color FrameImage::At(int x, int y) const {
  // A pixel outside the image reads as transparent black, which also covers the empty image of a
  // failed ReadFrame. Inside, the offset counts whole rows first: in an image 100 wide, pixel (3,
  // 2) starts at byte (2 * 100 + 3) * 4 = 812.
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

struct DesktopHost::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false, imageStarted = false;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<OffscreenTarget> offscreen;  // null: the window's own back buffer
  FramePacer pacer;
  LineView line;  // what the view frames, and the player's drags along the line
  bool closeRequested = false;
  WindowOverlay* overlay = nullptr;

  // Each SDL step checks its own handle or flag, so an Impl dropped halfway through Open undoes
  // only what was done. The order is the reverse of creation: context before window, video
  // subsystem last.
  ~Impl() {
    // GL objects go while their context is still current.
    ui.reset();
    scene.reset();
    offscreen.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (imageStarted) IMG_Quit();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // The size in pixels, which on high-density screens is larger than the window's size in its own
  // coordinates. At least 1 each way, because callers divide by it.
  void Drawable(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window, &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  // Binds where this frame is drawn, sized to the window; false (and one log line) if it cannot.
  bool BindTarget(int w, int h) {
    if (!offscreen) {
      // Framebuffer 0 is the window's own. Reading is pointed at the back buffer too, so that
      // ReadFrame gets the frame just drawn and not the one on display.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glReadBuffer(GL_BACK);
      return true;
    }
    std::string why;
    if (!offscreen->Ensure(w, h, &why)) {
      engine::Log::Warn("Frame not drawn: " + why);
      return false;
    }
    offscreen->Bind();
    return true;
  }
};

DesktopHost::DesktopHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DesktopHost::~DesktopHost() = default;

std::unique_ptr<DesktopHost> DesktopHost::Open(const HostOptions& options, std::string* error) {
  // Every failure below returns through here: the reason goes to the caller and the log, and the
  // local impl then cleans up. The SDL error text is copied into why before that cleanup can
  // change it.
  auto fail = [error](const std::string& why) -> std::unique_ptr<DesktopHost> {
    if (error) *error = why;
    engine::Log::Error("The window cannot open: " + why);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  // Shared state that CameraView reads when it fits a view, so it is set before anything is laid
  // out or drawn.
  SafeArea::Current() = {options.notch, options.cornerRadius};
  ChooseVideoDriver(options);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("SDL video: ") + SDL_GetError());
  impl->videoStarted = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Without a display SDL falls back to drawing offscreen: an invisible window nobody can close.
  if (!options.offscreen && options.videoDriver.empty() && driver && std::strcmp(driver, kOffscreenDriver) == 0)
    return fail("no display found (offscreen runs: --headless or --screenshot)");
  // Missing PNG support does not stop the window from opening; the flag only decides whether
  // IMG_Quit is owed.
  impl->imageStarted = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  // The offscreen framebuffer multisamples by itself; a window asks its back buffer to, and opens
  // without it where the display cannot, or where only a software renderer would draw it.
  const int asked = options.samples > 0 ? options.samples : kSamples;
  // At most two tries: first with the samples asked for, then with 1. The window is made anew
  // along with the context, because its pixel format is fixed when it is created. Offscreen both
  // entries are 1, so the first pass ends the loop.
  for (int samples : {options.offscreen ? 1 : asked, 1}) {
    AskForContext(samples);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(options.width, 1), std::max(options.height, 1), flags);
    if (impl->window) impl->context = SDL_GL_CreateContext(impl->window);
    // A sample count given in the options is kept even on a software renderer; only the default
    // gives way. The renderer is asked last, when a context is known to exist and creating it has
    // made it current.
    const bool keep = impl->context && (samples == 1 || options.samples > 0 || !SoftwareRenderer());
    if (keep || samples == 1) break;
    if (impl->context) SDL_GL_DeleteContext(impl->context);
    if (impl->window) SDL_DestroyWindow(impl->window);
    impl->context = nullptr;
    impl->window = nullptr;
  }
  // The last try leaves the loop whatever came of it, so either handle can still be null here.
  if (!impl->window) return fail(std::string("SDL window: ") + SDL_GetError());
  if (!impl->context) return fail(std::string("OpenGL 3.3 core context: ") + SDL_GetError());
  // A shown window waits for the display's refresh at each swap; an offscreen run has none to wait
  // for.
  SDL_GL_SetSwapInterval(options.offscreen ? 0 : 1);
  std::string why;
  if (options.offscreen) {
    const int samples = options.samples > 0 ? options.samples : (SoftwareRenderer() ? 1 : kSamples);
    impl->offscreen = std::make_unique<OffscreenTarget>(samples);
    if (!impl->offscreen->Ensure(std::max(options.width, 1), std::max(options.height, 1), &why)) return fail(why);
  }
  impl->scene = std::make_unique<SceneRenderer>();
  if (!impl->scene->Create(&why)) return fail(why);
  impl->ui = std::make_unique<UiRenderer>();
  if (!impl->ui->Create(&why)) return fail(why);
  impl->ui->SetTitle(options.title);
  // The drawing states compiled now, on the target the frames go to, not in the first frame.
  int w, h;
  impl->Drawable(w, h);
  if (impl->BindTarget(w, h)) {
    impl->scene->Warm(w, h);
    impl->ui->Warm(w, h);
  }
  return std::unique_ptr<DesktopHost>(new DesktopHost(std::move(impl)));
}

// Sizes are read once, before the loop, so all events of one call share one scale. With a window
// 800 wide and 1600 pixels across, sx is 2 and a click at x = 100 lands on pixel 200.
void DesktopHost::PumpEvents(engine::World& world) {
  int w, h, ww, wh;
  impl_->Drawable(w, h);
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  // Window coordinates to drawable pixels (they differ on high-density screens).
  const float sx = static_cast<float>(w) / static_cast<float>(std::max(ww, 1));
  const float sy = static_cast<float>(h) / static_cast<float>(std::max(wh, 1));
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The overlay sees events first, and one it takes reaches neither the world nor the line view.
    // SDL_QUIT is held back from it, so an overlay that takes everything cannot block closing.
    if (impl_->overlay && e.type != SDL_QUIT && impl_->overlay->TakeEvent(e)) continue;
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      impl_->closeRequested = true;
    } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      const float x = static_cast<float>(e.button.x) * sx, y = static_cast<float>(e.button.y) * sy;
      // Size and position are captured by value, so the click keeps the screen it was made on even
      // if it is run after this function has returned. The world is captured by reference and has
      // to outlive the posted click.
      world.input().Post([&world, w, h, x, y] { PointerRouter::Route(world, w, h, x, y); });
      impl_->line.Press(world, w, h, x, y);
    } else if (e.type == SDL_MOUSEMOTION && (e.motion.state & SDL_BUTTON_LMASK)) {
      // Only the relative motion is used, so a drag is the sum of its steps and does not depend on
      // where the pointer is.
      impl_->line.Move(w, h, static_cast<float>(e.motion.xrel) * sx, static_cast<float>(e.motion.yrel) * sy);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
      impl_->line.Release();
    } else if (e.type == SDL_MOUSEWHEEL) {
      // SDL marks a wheel with reversed scrolling as flipped; negating y undoes that, so a flipped
      // -1 counts as +1 notch.
      const float notches = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      impl_->line.Wheel(w, h, notches);
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      // Auto-repeat is filtered out above, so a held key counts as one press. Keys missing from
      // the table are ignored.
      for (const KeyName& k : kKeys)
        if (k.sdl == e.key.keysym.sym) world.input().PressKey(k.key);
    }
  }
}

bool DesktopHost::closeRequested() const { return impl_->closeRequested; }

void DesktopHost::Track(engine::World& world) {
  impl_->line.Track(world);
  impl_->scene->Collect(world);
}

void DesktopHost::Render(engine::World& world) {
  // Comes before the view is built, since the camera is taken from the scene renderer just after.
  // It also runs for a frame whose target cannot be bound.
  Track(world);
  int w, h;
  impl_->Drawable(w, h);
  if (!impl_->BindTarget(w, h)) return;
  // The widgets first gathered, so that the scene is not shaded under the opaque ones.
  impl_->ui->Prepare(world, CameraView::Of(impl_->scene->camera(), w, h), w, h, impl_->scene->playingVideo());
  impl_->scene->Draw(w, h, [&] { impl_->ui->DrawCoverMask(w, h); });
  if (impl_->offscreen) impl_->offscreen->Resolve();
  // The order of the calls is the stacking: scene, widgets, then the overlay on top. The widgets
  // go on after the offscreen samples are resolved.
  impl_->ui->Flush(w, h);
  if (impl_->overlay) impl_->overlay->Draw(w, h);
}

// The overlay is borrowed, not owned: it must outlive its use here or be replaced with nullptr
// first.
void DesktopHost::SetOverlay(WindowOverlay* overlay) { impl_->overlay = overlay; }
SDL_Window* DesktopHost::sdlWindow() const { return impl_->window; }
void* DesktopHost::glContext() const { return impl_->context; }

FrameImage DesktopHost::ReadFrame() const {
  FrameImage f;
  impl_->Drawable(f.width, f.height);
  const size_t row = static_cast<size_t>(f.width) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(f.height));
  // Without a target the result is an empty image of size 0 x 0.
  if (!impl_->BindTarget(f.width, f.height)) return {};
  // glReadPixels cannot read a multisampled framebuffer, so the resolved one is bound in its
  // place.
  if (impl_->offscreen) impl_->offscreen->BindResolved();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  f.rgba.resize(bottomUp.size());
  // GL returns the bottom row first and FrameImage keeps the top row first. At a height of 720,
  // row 0 is copied from row 719.
  for (int y = 0; y < f.height; ++y)
    std::memcpy(&f.rgba[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(f.height - 1 - y) * row], row);
  return f;
}

bool DesktopHost::SaveScreenshot(const std::string& path) const {
  FrameImage f = ReadFrame();
  for (size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;  // a picture, not a see-through layer
  // The surface borrows the pixels of f without copying them, so f has to live until the surface
  // is freed.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(f.rgba.data(), f.width, f.height, 32, f.width * 4, SDL_PIXELFORMAT_RGBA32);
  const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) engine::Log::Error("Screenshot not written to " + path + ": " + SDL_GetError());
  if (s) SDL_FreeSurface(s);
  return ok;
}

bool DesktopHost::WriteLayoutReport(engine::World& world, const std::string& path) const {
  int w, h;
  impl_->Drawable(w, h);
  std::ofstream out(path, std::ios::trunc);
  out << LayoutReport(world, *impl_->ui, CameraView::Of(impl_->scene->camera(), w, h), w, h) << "\n";
  // Flushing brings out errors still waiting in the buffer, so the one check below covers opening,
  // writing and a full disk.
  out.flush();
  if (!out) engine::Log::Error("Layout report not written to " + path);
  return static_cast<bool>(out);
}

// Blocks until GL has completed every command issued so far.
void DesktopHost::Finish() { glFinish(); }

void DesktopHost::Present(engine::World& world) {
  // An offscreen frame stays in its target with nothing to swap, but is paced like any other.
  if (!impl_->offscreen) SDL_GL_SwapWindow(impl_->window);
  impl_->pacer.Wait(world.time().targetFrameRate);
}

int DesktopHost::width() const {
  int w, h;
  impl_->Drawable(w, h);
  return w;
}

int DesktopHost::height() const {
  int w, h;
  impl_->Drawable(w, h);
  return h;
}

// Asks the framebuffer what it really has, which may differ from what was requested. For a window
// this leaves framebuffer 0 bound; an unsampled one reports 0 and is returned as 1.
int DesktopHost::samples() const {
  if (impl_->offscreen) return impl_->offscreen->samples();
  GLint buffers = 0, samples = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
  glGetIntegerv(GL_SAMPLES, &samples);
  return buffers > 0 ? std::max(static_cast<int>(samples), 1) : 1;
}

void DesktopHost::Resize(int width, int height) {
  // Sizes are in window coordinates, not pixels. An offscreen target follows at the next
  // BindTarget.
  SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
}

void DesktopHost::SimulateClick(int x, int y) {
  int w, h, ww, wh;
  impl_->Drawable(w, h);
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(impl_->window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  // Takes pixels and converts them to window coordinates, the inverse of PumpEvents. Integer
  // division rounds down: pixel 201 of 1600 on a window 800 wide becomes 100, which comes back as
  // pixel 200.
  e.button.x = x * ww / w;
  e.button.y = y * wh / h;
  SDL_PushEvent(&e);
}

void DesktopHost::SimulateDrag(int x0, int y0, int x1, int y1) {
  int w, h, ww, wh;
  impl_->Drawable(w, h);
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  const Uint32 window = SDL_GetWindowID(impl_->window);
  auto button = [&](Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x * ww / w;
    e.button.y = y * wh / h;
    SDL_PushEvent(&e);
  };
  button(SDL_MOUSEBUTTONDOWN, x0, y0);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = window;
  // PumpEvents skips motion without the left button in its state. One move carries the whole
  // distance in xrel and yrel, the only motion fields read there.
  move.motion.state = SDL_BUTTON_LMASK;
  move.motion.x = x1 * ww / w;
  move.motion.y = y1 * wh / h;
  move.motion.xrel = (x1 - x0) * ww / w;
  move.motion.yrel = (y1 - y0) * wh / h;
  SDL_PushEvent(&move);
  button(SDL_MOUSEBUTTONUP, x1, y1);
}

void DesktopHost::SimulateWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SDL_GetWindowID(impl_->window);
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

void DesktopHost::SimulateKey(engine::Key key) {
  // A key that is not in the table pushes nothing. The zeroed event has repeat at 0, so it passes
  // the auto-repeat filter.
  for (const KeyName& k : kKeys) {
    if (k.key != key) continue;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(impl_->window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k.sdl;
    SDL_PushEvent(&e);
  }
}

void DesktopHost::SimulateClose() {
  SDL_Event e{};
  // Takes effect at the next PumpEvents, and no overlay can take it.
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

DesktopHost::Stats DesktopHost::stats() const {
  const auto& s = impl_->scene->stats();
  Stats out;
  out.meshes = s.meshes;
  out.particles = s.particles;
  out.trails = s.trails;
  out.widgets = static_cast<int>(impl_->ui->layout().widgets().size());
  // The total already includes the widgets' calls: 40 for the scene and 12 for widgets give 52
  // here and 12 in uiDrawCalls.
  out.drawCalls = s.drawCalls + impl_->ui->drawCalls();
  out.uiDrawCalls = impl_->ui->drawCalls();
  out.triangles = s.triangles;
  out.textsRendered = impl_->ui->texts().rendered();
  return out;
}

}  // namespace desktop
