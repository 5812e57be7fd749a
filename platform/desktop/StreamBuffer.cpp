// The rotating upload of per-frame vertex data.
#include "platform/desktop/StreamBuffer.h"

#include "platform/desktop/Gl.h"

namespace desktop {

// Takes turns through kRing GL buffers: each Upload moves to the next and leaves it bound to
// GL_ARRAY_BUFFER, so Create must run first.
StreamBuffer::~StreamBuffer() {
  if (ids_[0]) glDeleteBuffers(static_cast<GLsizei>(kRing), ids_.data());
}

void StreamBuffer::Create() { glGenBuffers(static_cast<GLsizei>(kRing), ids_.data()); }

void StreamBuffer::Upload(const void* data, size_t bytes) {
  current_ = (current_ + 1) % kRing;
  glBindBuffer(GL_ARRAY_BUFFER, ids_[current_]);
  // Storage only grows, by half more than asked: 1000 bytes reserve 1500, so 1400 later fits
  // without reallocating.
  if (bytes > capacity_[current_]) {
    capacity_[current_] = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_[current_]), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace desktop
