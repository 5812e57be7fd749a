// SDL2_ttf rendering into GL textures and the cache around it.
#include "platform/desktop/TextCache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "platform/desktop/Gl.h"
#include "platform/engine/Log.h"

namespace desktop {

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture.id);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (opened_) TTF_Quit();
}

void TextCache::Open() {
  if (opened_) return;
  if (TTF_Init() != 0) {
    engine::Log::Write(std::string("Text is not drawn: SDL2_ttf did not start: ") + TTF_GetError());
    return;
  }
  opened_ = true;
  for (const char* path : kFontPaths) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      fontPath_ = path;
      return;
    }
  }
  engine::Log::Write("Text is not drawn: no DejaVu font found (install fonts-dejavu-core)");
}

TTF_Font* TextCache::FontFor(int pixelSize) {
  if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (!font) engine::Log::Write("Text is not drawn: cannot open " + fontPath_ + ": " + TTF_GetError());
  fonts_[pixelSize] = font;  // a failed size stays null and is not retried
  return font;
}

const TextCache::Texture* TextCache::Get(const std::string& text, int pixelSize) {
  if (text.empty() || fontPath_.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 256);
  key_.assign(std::to_string(pixelSize));
  key_.push_back('\x1f');
  key_.append(text);
  if (auto it = entries_.find(key_); it != entries_.end()) {
    it->second.usedFrame = frame_;
    return it->second.texture.id ? &it->second.texture : nullptr;
  }
  TTF_Font* font = FontFor(pixelSize);
  if (!font) return nullptr;
  Entry& e = entries_[key_];
  e.usedFrame = frame_;
  if (!Render(text, font, e.texture)) return nullptr;
  return &e.texture;
}

bool TextCache::Render(const std::string& text, TTF_Font* font, Texture& out) {
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = text.find('\n') == std::string::npos ? TTF_RenderUTF8_Blended(font, text.c_str(), white)
                                                         : TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
  if (!s) return false;  // text with nothing to draw, or invalid UTF-8: drawn as nothing
  ++rendered_;
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb) {
    glGenTextures(1, &out.id);
    glBindTexture(GL_TEXTURE_2D, out.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, argb->pitch / 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, argb->w, argb->h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    out.width = argb->w;
    out.height = argb->h;
    if (argb != s) SDL_FreeSurface(argb);
  }
  SDL_FreeSurface(s);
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
