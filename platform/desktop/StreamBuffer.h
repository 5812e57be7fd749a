// A vertex buffer written anew every frame. It rotates through a few GL buffers, so that a frame's
// upload never lands in a buffer an earlier frame may still be drawing from: writing into such a
// buffer makes the driver wait for that frame, or copy, on the calling thread.
#pragma once

#include <array>
#include <cstddef>

namespace desktop {

class StreamBuffer {
 public:
  StreamBuffer() = default;
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  void Create();
  // Moves to the next buffer, writes bytes from data into it and leaves it bound as the array
  // buffer. Each buffer grows by half again when too small, then keeps its storage.
  void Upload(const void* data, size_t bytes);
  // The buffer of the last upload (bind it again before pointing attributes at it).
  unsigned current() const { return ids_[current_]; }

 private:
  static constexpr size_t kRing = 3;  // frames a driver may keep in flight, plus the one being built
  std::array<unsigned, kRing> ids_{};
  std::array<size_t, kRing> capacity_{};
  size_t current_ = 0;
};

}  // namespace desktop
