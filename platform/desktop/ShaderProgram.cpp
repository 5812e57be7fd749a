// Shader compilation with the driver's log turned into an error message.
#include "platform/desktop/ShaderProgram.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/Gl.h"

namespace desktop {
namespace {

// Turns a vertex and a fragment source into one linked GL program and hands uniform values to it.
// Build sends both stages through Compile, which under Emscripten first rewrites the text with
// ForEs, and then links them. A failed stage or link deletes what was made so far and puts the
// driver's log in error unless that is null. Set writes to whichever program is bound, so Use has
// to come first.
GLuint Compile(GLenum kind, const char* text, std::string* error) {
#ifdef __EMSCRIPTEN__
  // Kept in a named string because source points into it until glShaderSource has copied the text.
  const std::string rewritten = ShaderProgram::ForEs(text);
  const char* source = rewritten.c_str();
#else
  const char* source = text;
#endif
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[1024] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
  glDeleteShader(s);
  return 0;
}

}  // namespace

std::string ShaderProgram::ForEs(const std::string& source) {
  constexpr const char* kDesktop = "#version 330 core";
  const size_t at = source.find(kDesktop);
  if (at == std::string::npos) return source;
  // Everything stays high precision: the factory's positions and lighting were tuned on desktop.
  const std::string es = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;";
  // When no line break follows the version line, find returns npos; min cuts that to the length,
  // so the last substr gives an empty tail instead of throwing.
  const size_t end = std::min(source.find('\n', at), source.size());
  return source.substr(0, at) + es + source.substr(end);
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const char* vertexSource, const char* fragmentSource, std::string* error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Still attached, the shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok) return true;
  char log[1024] = {};
  glGetProgramInfoLog(program_, sizeof log, nullptr, log);
  if (error) *error = std::string("shader link: ") + log;
  glDeleteProgram(program_);
  // Back to zero, so the destructor does not delete the same name again.
  program_ = 0;
  return false;
}

void ShaderProgram::Use() const { glUseProgram(program_); }
int ShaderProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }
void ShaderProgram::Set(int l, const engine::Mat4& m) const { glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m)); }
void ShaderProgram::Set(int l, engine::Vec3 v) const { glUniform3f(l, v.x, v.y, v.z); }
void ShaderProgram::Set(int l, engine::Vec2 v) const { glUniform2f(l, v.x, v.y); }
void ShaderProgram::Set(int l, float f) const { glUniform1f(l, f); }
void ShaderProgram::Set(int l, int i) const { glUniform1i(l, i); }

}  // namespace desktop
