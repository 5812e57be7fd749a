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

  // The shaders are written once in the subset GLSL 3.30 core shares with GLSL ES 3.00; in a
  // browser their version line becomes ES 3.00's with the precision statements ES needs.
  static std::string ForEs(const std::string& source);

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
