// A linked GLSL program made from vertex and fragment source, with cached uniform locations.
#pragma once

#include <string>

#include "platform/engine/Math.h"

namespace desktop {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links; false with the compiler's message in *error on failure.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string* error);
  void Use() const;
  // The location of a uniform (-1 when the program does not use it).
  int Uniform(const char* name) const;

  void Set(int location, const engine::Mat4& m) const;
  void Set(int location, engine::Vec3 v) const;
  void Set(int location, engine::Vec2 v) const;
  void Set(int location, float f) const;
  void Set(int location, int i) const;

 private:
  unsigned program_ = 0;
};

}  // namespace desktop
