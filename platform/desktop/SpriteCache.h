// The pictures images name by sprite: content/sprites/<name>.png, loaded once through SDL2_image
// into a texture and kept for the run. A name without a readable picture is remembered as missing
// and the image is drawn as a plain panel.
#pragma once

#include <string>
#include <unordered_map>

namespace desktop {

class SpriteCache {
 public:
  SpriteCache() = default;
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  struct Texture {
    unsigned id = 0;
    int width = 0, height = 0;
  };
  // The picture named, or nullptr for an empty name or a missing or unreadable file.
  const Texture* Get(const std::string& name);

 private:
  std::unordered_map<std::string, Texture> textures_;  // id 0: looked for, not found
};

}  // namespace desktop
