// A colour and depth renderbuffer pair behind one framebuffer object, multisampled, and the plain
// colour buffer its samples are resolved into for reading.
#include "platform/desktop/OffscreenTarget.h"

#include <algorithm>

#include "platform/desktop/Gl.h"

namespace desktop {
namespace {

// Allocates storage for whichever renderbuffer is bound to GL_RENDERBUFFER, so the caller binds
// first.
void Storage(int samples, GLenum format, int width, int height) {
  if (samples > 1) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  }
}

}  // namespace

OffscreenTarget::~OffscreenTarget() { Release(); }

// Also cleans up after a Make() that stopped halfway: names still 0 are skipped, and zeroing them
// all makes a second call harmless. asked_ is kept for the next Ensure().
void OffscreenTarget::Release() {
  for (unsigned* fb : {&framebuffer_, &resolved_})
    if (*fb) glDeleteFramebuffers(1, fb);
  for (unsigned* rb : {&color_, &depth_, &resolvedColor_})
    if (*rb) glDeleteRenderbuffers(1, rb);
  framebuffer_ = color_ = depth_ = resolved_ = resolvedColor_ = 0;
  width_ = height_ = 0;
  samples_ = 1;
}

// On failure this returns with the objects made so far still named in the members, so the caller
// must Release() before trying again. The size and sample count are recorded only on success.
bool OffscreenTarget::Make(int width, int height, int samples) {
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  Storage(samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth takes the same sample count as colour; attachments that differ would leave the
  // framebuffer incomplete.
  Storage(samples, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // With one sample resolved_ stays 0, which is how Resolve() and BindResolved() know there is no
  // separate copy.
  if (samples > 1) {
    glGenFramebuffers(1, &resolved_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_);
    glGenRenderbuffers(1, &resolvedColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolvedColor_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }
  width_ = width;
  height_ = height;
  samples_ = std::max(samples, 1);
  return true;
}

bool OffscreenTarget::Ensure(int width, int height, std::string* error) {
  // Nothing is bound on this path, so callers need Bind() before drawing.
  if (framebuffer_ && width == width_ && height == height_) return true;
  Release();
  // The driver's limit caps the request: 8 asked with a limit of 4 gives 4, and 0 asked gives 1.
  GLint most = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // A driver that cannot multisample this size still draws it, with hard edges.
  const int samples = std::clamp(asked_, 1, std::max(static_cast<int>(most), 1));
  if (Make(width, height, samples)) return true;
  Release();
  // At one sample this same attempt has just failed, so it is not repeated.
  if (samples > 1 && Make(width, height, 1)) return true;
  if (error)
    *error = "offscreen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete";
  Release();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return false;
}

void OffscreenTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Name 0 is the default framebuffer, which has no colour attachments and is read from its back
  // buffer.
  glReadBuffer(framebuffer_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
}

void OffscreenTarget::Resolve() const {
  if (!resolved_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
  // A multisampled blit needs source and destination rectangles of equal size. Only colour is
  // copied, as the plain framebuffer has no depth.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  BindResolved();
}

void OffscreenTarget::BindResolved() const {
  if (!resolved_) return Bind();
  glBindFramebuffer(GL_FRAMEBUFFER, resolved_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
}

}  // namespace desktop
