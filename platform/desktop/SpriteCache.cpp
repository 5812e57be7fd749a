// Sprite pictures from content/sprites through stb_image, so the browser build reads them too.
#include "platform/desktop/SpriteCache.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "platform/desktop/Gl.h"
#include "platform/desktop/RgbaTexture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace desktop {
namespace {
bool Upload(const std::string& path, SpriteCache::Texture& out) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) return false;
  // Icons are drawn much smaller than authored: mipmaps keep their edges smooth.
  out.id = UploadRgbaTexture(w, h, pixels, true);
  out.width = w;
  out.height = h;
  stbi_image_free(pixels);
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
    if (!Upload(path, t)) t = {};
    if (!t.id) engine::Log::Warn("Sprite " + name + " not readable at " + path + "; drawn as a panel");
    found = textures_.find(name);
  }
  return found->second.id ? &found->second : nullptr;
}

}  // namespace desktop
