// The one place that includes OpenGL: core-profile 3.3 declarations with prototypes, resolved
// by the system's GL library. Only files of this folder include it.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
