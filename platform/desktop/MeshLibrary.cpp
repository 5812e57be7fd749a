// Vertex arrays of the shapes, the instanced flat-shading program and the per-frame upload.
#include "platform/desktop/MeshLibrary.h"

#include <cstddef>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/Gl.h"

namespace desktop {
namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aNormal;  // the face's outward normal; w: 1 on striped faces
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iExtra;   // stripe shift, glow
uniform mat4 uViewProjection;
out vec4 vColor;
out float vStripe;
const vec3 kSun = normalize(vec3(-0.35, 1.0, -0.55));
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  mat3 m = mat3(model);
  // Normals go through the cofactor matrix: right for any scale, mirrored ones included.
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 n = cofactor * aNormal.xyz * sign(dot(m[0], cofactor[0]));
  n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  float light = 0.58 + 0.42 * max(dot(n, kSun), 0.0) + 0.08 * n.y;
  vColor = vec4(iColor.rgb * mix(light, 1.0, iExtra.y), iColor.a);
  // Two stripes per world unit along the belt's local Z, whatever its scale.
  vStripe = aNormal.w > 0.5 ? aPosition.z * length(m[2]) * 2.0 + iExtra.x : -1.0;
  gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec4 vColor;
in float vStripe;
out vec4 oColor;
void main() {
  float dark = vStripe >= 0.0 && fract(vStripe) < 0.5 ? 0.7 : 1.0;
  oColor = vec4(vColor.rgb * dark, vColor.a);
}
)";

constexpr GLsizei kStride = sizeof(MeshInstance);

void PointInstances(size_t first) {
  const size_t base = first * sizeof(MeshInstance);
  for (int i = 0; i < 4; ++i)
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + sizeof(float) * 4 * i));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, stripeShift)));
}

}  // namespace

MeshLibrary::~MeshLibrary() {
  for (Mesh& m : meshes_) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
  }
}

bool MeshLibrary::Create(std::string* error) {
  if (!shader_.Build(kVertex, kFragment, error)) return false;
  viewProjection_ = shader_.Uniform("uViewProjection");
  instances_.Create();
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s) {
    const ShapeMesh shape = ShapeMeshes::Make(static_cast<engine::MeshRenderer::Shape>(s));
    Mesh& m = meshes_[static_cast<size_t>(s)];
    m.indexCount = static_cast<int>(shape.indices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(ShapeVertex)),
                 shape.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint16_t)),
                 shape.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), reinterpret_cast<void*>(offsetof(ShapeVertex, nx)));
    // The instance attributes are pointed at this frame's buffer when drawing.
    for (GLuint a = 2; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);
  return true;
}

void MeshLibrary::Begin(const CameraView& view, const std::vector<MeshInstance>& instances) {
  shader_.Use();
  shader_.Set(viewProjection_, view.viewProjection());
  instances_.Upload(instances.data(), instances.size() * sizeof(MeshInstance));
}

void MeshLibrary::Draw(engine::MeshRenderer::Shape shape, size_t first, size_t count, bool mirrored) {
  if (count == 0) return;
  // Corners run counter-clockwise seen from outside; the camera's turn of +Z into GL's -Z
  // mirrors the picture once, a negative scale once more.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  const Mesh& m = meshes_[static_cast<size_t>(shape)];
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instances_.current());
  PointInstances(first);
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
  glDisable(GL_CULL_FACE);
}

}  // namespace desktop
