// Vertex arrays of the shapes, the instanced flat-shading program and the per-frame upload.
#include "platform/desktop/MeshLibrary.h"

#include <cstddef>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/Gl.h"

namespace desktop {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosition;  // xyz, w: 1 on striped faces
layout(location = 1) in vec4 iModel0;
layout(location = 2) in vec4 iModel1;
layout(location = 3) in vec4 iModel2;
layout(location = 4) in vec4 iModel3;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec4 iExtra;     // stripe shift, glow
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec4 vColor;
out float vStripe;
out float vGlow;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition.xyz, 1.0);
  vWorld = world.xyz;
  vColor = iColor;
  vGlow = iExtra.y;
  // Two stripes per world unit along the belt's local Z, whatever its scale.
  vStripe = aPosition.w > 0.5 ? aPosition.z * length(model[2].xyz) * 2.0 + iExtra.x : -1.0;
  gl_Position = uViewProjection * world;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec4 vColor;
in float vStripe;
in float vGlow;
uniform vec3 uEye;
uniform vec3 uViewDirection;
uniform float uOrthographic;
out vec4 oColor;
const vec3 kSun = normalize(vec3(-0.35, 1.0, -0.55));
void main() {
  vec3 n = cross(dFdx(vWorld), dFdy(vWorld));
  n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  vec3 toEye = uOrthographic > 0.5 ? -uViewDirection : normalize(uEye - vWorld);
  if (dot(n, toEye) < 0.0) n = -n;
  float light = 0.58 + 0.42 * max(dot(n, kSun), 0.0) + 0.08 * n.y;
  vec3 c = vColor.rgb * mix(light, 1.0, vGlow);
  if (vStripe >= 0.0 && fract(vStripe) < 0.5) c *= 0.7;
  oColor = vec4(c, vColor.a);
}
)";

constexpr GLsizei kStride = sizeof(MeshInstance);

void PointInstances(size_t first) {
  const size_t base = first * sizeof(MeshInstance);
  for (int i = 0; i < 4; ++i)
    glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + sizeof(float) * 4 * i));
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, stripeShift)));
}

}  // namespace

MeshLibrary::~MeshLibrary() {
  for (Mesh& m : meshes_) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
  }
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

bool MeshLibrary::Create(std::string* error) {
  if (!shader_.Build(kVertex, kFragment, error)) return false;
  viewProjection_ = shader_.Uniform("uViewProjection");
  eye_ = shader_.Uniform("uEye");
  viewDirection_ = shader_.Uniform("uViewDirection");
  orthographic_ = shader_.Uniform("uOrthographic");
  glGenBuffers(1, &instanceBuffer_);
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s) {
    const auto vertices = ShapeMeshes::Make(static_cast<engine::MeshRenderer::Shape>(s));
    Mesh& m = meshes_[static_cast<size_t>(s)];
    m.vertexCount = static_cast<int>(vertices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ShapeVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint a = 1; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    PointInstances(0);
  }
  glBindVertexArray(0);
  return true;
}

void MeshLibrary::Begin(const CameraView& view, const std::vector<MeshInstance>& instances) {
  shader_.Use();
  shader_.Set(viewProjection_, view.viewProjection());
  shader_.Set(eye_, view.eye());
  shader_.Set(viewDirection_, view.forward());
  shader_.Set(orthographic_, view.orthographic() ? 1.0f : 0.0f);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance));
  if (instances.size() > instanceCapacity_) {
    // Grows by half again, so a growing scene reallocates a few times and then never.
    instanceCapacity_ = instances.size() + instances.size() / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)), nullptr,
                 GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
}

void MeshLibrary::Draw(engine::MeshRenderer::Shape shape, size_t first, size_t count) {
  if (count == 0) return;
  const Mesh& m = meshes_[static_cast<size_t>(shape)];
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  PointInstances(first);
  glDrawArraysInstanced(GL_TRIANGLES, 0, m.vertexCount, static_cast<GLsizei>(count));
}

}  // namespace desktop
