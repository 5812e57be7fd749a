// The one place that includes OpenGL: core-profile 3.3 declarations with prototypes, resolved
// by the system's GL library, or in a browser WebGL 2 (OpenGL ES 3.0). Only the renderer's files
// include it.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// ES 3.0 has no multi-draw: one draw per range does the same.
inline void glMultiDrawArrays(GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawcount) {
  for (GLsizei i = 0; i < drawcount; ++i) glDrawArrays(mode, first[i], count[i]);
}
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif
