// Strings composed from the glyph atlas into GL textures, and the cache around them.
#include "platform/desktop/TextCache.h"

#include <algorithm>
#include <filesystem>

#include "platform/desktop/Gl.h"
#include "platform/desktop/RgbaTexture.h"
#include "platform/engine/Log.h"

namespace desktop {

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture.id);
}

void TextCache::Open() {
  if (opened_) return;
  opened_ = true;
  for (const char* path : kFontPaths) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    std::string why;
    atlas_ = GlyphAtlas::Load(path, &why);
    if (!atlas_) engine::Log::Error("Text is not drawn: " + why);
    return;
  }
  engine::Log::Error("Text is not drawn: no DejaVu font found (install fonts-dejavu-core)");
}

const TextCache::Texture* TextCache::Get(const std::string& text, int pixelSize) {
  if (text.empty() || !atlas_) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 256);
  key_.assign(std::to_string(pixelSize));
  key_.push_back('\x1f');
  key_.append(text);
  if (auto it = entries_.find(key_); it != entries_.end()) {
    it->second.usedFrame = frame_;
    return it->second.texture.id ? &it->second.texture : nullptr;
  }
  Entry& e = entries_[key_];
  e.usedFrame = frame_;
  if (!Render(text, pixelSize, e.texture)) return nullptr;
  return &e.texture;
}

bool TextCache::Render(const std::string& text, int pixelSize, Texture& out) {
  // Text with nothing to draw, or invalid UTF-8: drawn as nothing.
  if (!atlas_->Compose(text, pixelSize, picture_)) return false;
  ++rendered_;
  rgba_.resize(picture_.alpha.size() * 4);
  for (size_t i = 0; i < picture_.alpha.size(); ++i) {
    rgba_[i * 4] = rgba_[i * 4 + 1] = rgba_[i * 4 + 2] = 255;
    rgba_[i * 4 + 3] = picture_.alpha[i];
  }
  out.id = UploadRgbaTexture(picture_.width, picture_.height, rgba_.data(), false);
  out.width = picture_.width;
  out.height = picture_.height;
  return out.id != 0;
}

void TextCache::EndFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;
  std::erase_if(entries_, [this](auto& entry) {
    if (entry.second.usedFrame + kFramesKept >= frame_) return false;
    if (entry.second.texture.id) glDeleteTextures(1, &entry.second.texture.id);
    return true;
  });
}

}  // namespace desktop
