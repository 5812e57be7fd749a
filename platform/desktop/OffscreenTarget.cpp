// A colour and depth renderbuffer pair behind one framebuffer object.
#include "platform/desktop/OffscreenTarget.h"

#include "platform/desktop/Gl.h"

namespace desktop {

OffscreenTarget::~OffscreenTarget() { Release(); }

void OffscreenTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // With names and sizes back at zero, a second Release deletes nothing and the next Ensure cannot
  // return early.
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool OffscreenTarget::Ensure(int width, int height, std::string* error) {
  // An unchanged size returns here without binding anything, while a rebuild leaves the new
  // framebuffer bound; call Bind before drawing in either case.
  if (framebuffer_ && width == width_ && height == height_) return true;
  Release();
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "offscreen framebuffer of " + std::to_string(width) + "x" + std::to_string(height) + " is incomplete";
    // Dropping the half-made objects clears the name, so a later Ensure tries again even at the
    // same size.
    Release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Until Ensure has succeeded the name is 0, the window's own framebuffer, which is read from its
  // back buffer; colour attachments exist only on framebuffers made by Ensure.
  glReadBuffer(framebuffer_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
}

}  // namespace desktop
