// What the screen tests read of a run of the real game: its picture and its layout report, and
// the rectangles of that report. Rectangles are [x, y, width, height] in pixels from the top left.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace shots {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels from the top left
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  // Overlap of more than a pixel's sliver: touching edges are fine.
  bool Overlaps(const Rect& o) const {
    return std::min(right(), o.right()) - std::max(x, o.x) > 1 && std::min(bottom(), o.bottom()) - std::max(y, o.y) > 1;
  }
  bool Inside(const Rect& o) const {
    return x >= o.x - 1 && y >= o.y - 1 && right() <= o.right() + 1 && bottom() <= o.bottom() + 1;
  }
};

inline Rect RectFrom(const nlohmann::json& j) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << "]";
}

// Its implicit moves call nlohmann::json's, which are noexcept; the lint still finds a throw inside.
struct Shot {  // NOLINT(bugprone-exception-escape)
  int width = 0, height = 0;
  nlohmann::json report;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first

  uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// Reads a run's layout report (json) and picture (png) into shot; a picture that cannot be read
// is a test failure.
inline void ReadShot(const std::string& png, const std::string& json, Shot& shot) {
  std::ifstream in(json);
  shot.report = nlohmann::json::parse(in);
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) {
    ADD_FAILURE() << IMG_GetError();
    return;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  shot.width = s->w;
  shot.height = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x)
      shot.pixels.push_back(uint32_t(row[x * 4]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4 + 2]);
  }
  SDL_FreeSurface(s);
}

inline bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace shots
