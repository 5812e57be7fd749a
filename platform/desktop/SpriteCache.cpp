// Sprite pictures from content/sprites through SDL2_image.
#include "platform/desktop/SpriteCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/desktop/Gl.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace desktop {
namespace {
bool Upload(SDL_Surface* loaded, SpriteCache::Texture& out) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return false;
  glGenTextures(1, &out.id);
  glBindTexture(GL_TEXTURE_2D, out.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Icons are drawn much smaller than authored: the smaller levels keep their edges smooth.
  glGenerateMipmap(GL_TEXTURE_2D);
  out.width = rgba->w;
  out.height = rgba->h;
  SDL_FreeSurface(rgba);
  return true;
}
}  // namespace

SpriteCache::~SpriteCache() {
  for (auto& [name, t] : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
}

const SpriteCache::Texture* SpriteCache::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto found = textures_.find(name);
  if (found == textures_.end()) {
    Texture& t = textures_[name];
    const std::string path = (engine::Resources::contentRoot() / "sprites" / (name + ".png")).string();
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      if (!Upload(loaded, t)) t = {};
      SDL_FreeSurface(loaded);
    }
    if (!t.id) engine::Log::Write("Sprite " + name + " not readable at " + path + "; drawn as a panel");
    found = textures_.find(name);
  }
  return found->second.id ? &found->second : nullptr;
}

}  // namespace desktop
