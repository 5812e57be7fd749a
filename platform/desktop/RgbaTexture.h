// A texture made from tightly packed 8-bit RGBA pixels, clamped at its edges and linearly filtered.
#pragma once

#include <cstdint>

namespace desktop {

// Returns the new texture's name (0 when GL made none). With mipmaps, a picture drawn much smaller
// than it was made keeps its edges smooth.
unsigned UploadRgbaTexture(int width, int height, const uint8_t* rgba, bool mipmaps);

}  // namespace desktop
