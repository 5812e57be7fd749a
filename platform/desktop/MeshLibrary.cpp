// Vertex arrays of the shapes, the instanced lit and depth programs and the per-frame upload.
// The shaders keep to what OpenGL ES 3.0 also accepts, so that the web build can use them as
// they are once their first line is swapped.
#include "platform/desktop/MeshLibrary.h"

#include <cstddef>
#include <string>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/Gl.h"
#include "platform/desktop/Lighting.h"

namespace desktop {
namespace {

// Inputs and placement shared by both passes: the corner moved out by the bevel along the
// object's own axes, so that a bevel keeps its world width on any scale.
const char* kPlacement = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aNormal;  // w: 1 on striped faces
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iExtra;   // stripe shift, glow, bevel width, surface
layout(location = 8) in vec3 aBevel;
uniform float uAxesNormals;            // 1: normals turn with the axes alone (bevelled shapes)
mat4 Model() { return mat4(iModel0, iModel1, iModel2, iModel3); }
mat3 Axes(mat3 m) {
  vec3 len = max(vec3(length(m[0]), length(m[1]), length(m[2])), vec3(1e-6));
  return mat3(m[0] / len.x, m[1] / len.y, m[2] / len.z);
}
vec3 Place(mat4 model) {
  mat3 m = mat3(model);
  float shortest = min(length(m[0]), min(length(m[1]), length(m[2])));
  float bevel = min(iExtra.z, 0.45 * shortest);
  return (model * vec4(aPosition, 1.0)).xyz + Axes(m) * (aBevel * bevel);
}
)";

// Light is worked out per corner and only the shadow and the pattern per pixel. The sign factor is
// that of the determinant: a scale of (-1, 1, 1) turns an up normal down in the cofactor matrix,
// and the sign turns it up again. A glow of 1 leaves the plain colour and no sun. The surface is
// compared at half steps because it arrives as a float. Floor tiles are 1.5 world units wide;
// their line starts at 0.47 from the cell's middle, so it covers 0.06 of a cell, or 0.09 units.
const char* kLitVertex = R"(
uniform mat4 uViewProjection;
uniform mat4 uLight;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
// The colour as the sky and the floor's bounce light it, and what the sun adds where it reaches.
out vec3 vAmbient;
out vec3 vDirect;
out vec3 vShadow;
out vec2 vFloor;
out float vStripe;
// The grid laid over a floor (cells per world unit, where the line starts, how much it darkens),
// how much the dark stripes darken, and the opacity: one value per face, not interpolated.
flat out vec3 vGrid;
flat out float vStripeDark;
flat out float vAlpha;
void main() {
  mat4 model = Model();
  mat3 m = mat3(model);
  // Scaled shapes take their normals through the cofactor matrix: right for any scale,
  // mirrored ones included. Bevelled ones turn with the axes: their edges are cut in world units.
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 scaled = cofactor * aNormal.xyz * sign(dot(m[0], cofactor[0]));
  vec3 n = mix(scaled, Axes(m) * aNormal.xyz, uAxesNormals);
  n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
  vec3 world = Place(model);
  float glow = iExtra.y;
  vAmbient = iColor.rgb * mix(mix(uGround, uSky, 0.5 + 0.5 * n.y), vec3(1.0), glow);
  vDirect = iColor.rgb * uSunColor * max(dot(n, uSun), 0.0) * (1.0 - glow);
  // Looked up a little off the surface, so that a face does not shadow itself.
  vec4 light = uLight * vec4(world + n * 0.07, 1.0);
  vShadow = vec3(light.xy * 0.5 + 0.5, min(light.z * 0.5 + 0.5, 1.0));
  vFloor = world.xz;
  vAlpha = iColor.a;
  float surface = iExtra.w;
  vGrid = surface < 0.5 || surface > 2.5 ? vec3(1.0, 1.0, 0.0)
        : surface < 1.5 ? vec3(1.0 / 1.5, 0.47, 0.14)   // floor tiles and their grout
                        : vec3(0.25, 0.488, 0.08);      // the hall's wide grid
  if (aNormal.w > 0.5) {
    // A belt: two stripes per world unit along its local Z, whatever its scale.
    vStripe = aPosition.z * length(m[2]) * 2.0 + iExtra.x;
    vStripeDark = 0.3;
  } else {
    // Warning stripes run across the floor's diagonal.
    vStripe = (world.x + world.z) * 1.5;
    vStripeDark = abs(surface - 3.0) < 0.5 ? 0.78 : 0.0;
  }
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The lookup sits inside a branch, where a texture call that picks its own mip level has undefined
// derivatives, so textureLod names level 0. Grid and stripes multiply: a tile's line keeps 0.86 of
// the colour, a dark warning stripe 0.22. The dark half of a stripe is the one where
// fract(vStripe) is at most 0.5.
const char* kLitFragment = R"(#version 330 core
// Shadow samplers have no default precision in OpenGL ES: it is given here (desktop GL ignores it).
uniform mediump sampler2DShadow uShadowMap;
in vec3 vAmbient;
in vec3 vDirect;
in vec3 vShadow;
in vec2 vFloor;
in float vStripe;
flat in vec3 vGrid;
flat in float vStripeDark;
flat in float vAlpha;
out vec4 oColor;
void main() {
  // One filtered tap: the map's texels are compared and blended four at a time, which softens
  // the edge over a texel (a few centimetres). Outside the map the lookup would meet the cleared
  // border, which is lit: it is not made there, and most of a tall screen's floor is spared it.
  float sun = 1.0;
  if (all(lessThan(abs(vShadow.xy - 0.5), vec2(0.5)))) sun = textureLod(uShadowMap, vShadow, 0.0);
  vec2 cell = abs(fract(vFloor * vGrid.x) - 0.5);
  float pattern = (1.0 - vGrid.z * step(vGrid.y, max(cell.x, cell.y))) * (1.0 - vStripeDark * step(fract(vStripe), 0.5));
  oColor = vec4((vAmbient + vDirect * sun) * pattern, vAlpha);
}
)";

// The same sum as the lit shader gives for an unshadowed, upward face without glow, where the
// ambient mix is all sky. It has no normal, pattern or shadow lookup, so anything drawn with it
// must really be flat and plain. If the lit formula changes, this one has to follow, or the slabs
// no longer match lit floors.
const char* kGroundVertex = R"(
uniform mat4 uViewProjection;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform vec3 uSky;
flat out vec3 vColor;
void main() {
  vColor = iColor.rgb * (uSky + uSunColor * max(uSun.y, 0.0));
  gl_Position = uViewProjection * vec4(Place(Model()), 1.0);
}
)";

const char* kGroundFragment = R"(#version 330 core
flat in vec3 vColor;
out vec4 oColor;
void main() { oColor = vec4(vColor, 1.0); }
)";

// Corners go through the same Place as in the lit pass, so a bevel moves the outline in the shadow
// map by the same rule.
const char* kDepthVertex = R"(
uniform mat4 uLight;
void main() {
  gl_Position = uLight * vec4(Place(Model()), 1.0);
}
)";

// Nothing is written here because the pass needs only the depth, which OpenGL stores by itself.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The version directive has to come before everything else in a shader, so it is put in front of
// kPlacement here; the fragment sources carry their own.
std::string VertexSource(const char* body) { return std::string("#version 330 core\n") + kPlacement + body; }

constexpr GLsizei kStride = sizeof(MeshInstance);

// Points the instance attributes at the buffer bound to GL_ARRAY_BUFFER, for the vertex array
// bound now. OpenGL ES 3.0 has no draw call with a base instance, so the start of a range goes
// into the offsets instead: first = 10 reads from byte 10 * sizeof(MeshInstance).
void PointInstances(size_t first) {
  const size_t base = first * sizeof(MeshInstance);
  // A matrix takes one attribute per column, 16 bytes apart: column 2 goes to location 4, 32 bytes
  // into the model.
  for (int i = 0; i < 4; ++i)
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + sizeof(float) * 4 * i));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  // Reads stripeShift, glow, bevel and surface as the one vec4 iExtra, so these four floats must
  // stay adjacent and in this order in MeshInstance.
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, stripeShift)));
}

}  // namespace

// Both lit programs share this list although the ground's shaders have no uLight, uShadowMap,
// uGround or use for uAxesNormals. OpenGL gives location -1 for such names and ignores values set
// there.
bool MeshLibrary::Lit::Build(const char* vertex, const char* fragment, std::string* error) {
  if (!program.Build(VertexSource(vertex).c_str(), fragment, error)) return false;
  viewProjection = program.Uniform("uViewProjection");
  light = program.Uniform("uLight");
  shadow = program.Uniform("uShadowMap");
  axes = program.Uniform("uAxesNormals");
  sun = program.Uniform("uSun");
  sunColor = program.Uniform("uSunColor");
  sky = program.Uniform("uSky");
  ground = program.Uniform("uGround");
  return true;
}

// Leaves the new vertex array bound; Create unbinds the last one. Indices are 16 bits wide,
// matching GL_UNSIGNED_SHORT in Draw, so a shape can address at most 65536 vertices.
MeshLibrary::Mesh MeshLibrary::Upload(const ShapeMesh& shape) {
  Mesh m;
  m.indexCount = static_cast<int>(shape.indices.size());
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(ShapeVertex)),
               shape.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  // The index buffer's binding is stored in the vertex array, so this must happen while m.vao is
  // bound; Draw then needs to bind only the array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint16_t)),
               shape.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
  glEnableVertexAttribArray(1);
  // Four floats from nx on: the normal and, as w, the flag for striped faces.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                        reinterpret_cast<void*>(offsetof(ShapeVertex, nx)));
  glEnableVertexAttribArray(8);
  glVertexAttribPointer(8, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                        reinterpret_cast<void*>(offsetof(ShapeVertex, bx)));
  // The instance attributes are pointed at this frame's buffer when drawing.
  for (GLuint a = 2; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    // A divisor of 1 steps the attribute once per instance rather than once per vertex.
    glVertexAttribDivisor(a, 1);
  }
  return m;
}

// Needs the OpenGL context still current. Handles are 0 until Create has uploaded the shapes, and
// those are skipped.
MeshLibrary::~MeshLibrary() {
  for (Mesh& m : meshes_) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
  }
}

// Call once, with a context current: Upload overwrites the handles in meshes_ without deleting old
// ones. The programs come first, so a shader that fails to build returns before any shape is
// uploaded.
bool MeshLibrary::Create(std::string* error) {
  if (!lit_.Build(kLitVertex, kLitFragment, error) || !ground_.Build(kGroundVertex, kGroundFragment, error))
    return false;
  if (!depth_.Build(VertexSource(kDepthVertex).c_str(), kDepthFragment, error)) return false;
  depthViewProjection_ = depth_.Uniform("uLight");
  depthAxes_ = depth_.Uniform("uAxesNormals");
  instances_.Create();
  casters_.Create();
  for (int s = 0; s < ShapeMeshes::kShapeCount; ++s) {
    const auto shape = static_cast<MeshShape>(s);
    meshes_[static_cast<size_t>(s)] = Upload(ShapeMeshes::Make(shape));
  }
  // Otherwise an index buffer bound later by other code would replace the one stored in the last
  // shape's vertex array.
  glBindVertexArray(0);
  return true;
}

void MeshLibrary::Upload(const std::vector<MeshInstance>& instances) {
  instances_.Upload(instances.data(), instances.size() * sizeof(MeshInstance));
}

// The casters have a buffer of their own, so this leaves the instances sent by Upload untouched
// for the passes that follow.
void MeshLibrary::BeginDepth(const engine::Mat4& lightViewProjection, const std::vector<MeshInstance>& casters) {
  casters_.Upload(casters.data(), casters.size() * sizeof(MeshInstance));
  depth_.Use();
  depth_.Set(depthViewProjection_, lightViewProjection);
  depthPass_ = true;
}

void MeshLibrary::Lit::Begin(const CameraView& view, const engine::Mat4& lightViewProjection) const {
  // Uniform values go to the program in use, so this comes before the sets.
  program.Use();
  program.Set(viewProjection, view.viewProjection());
  program.Set(light, lightViewProjection);
  program.Set(sun, Lighting::TowardSun());
  program.Set(sunColor, Lighting::kSun);
  program.Set(sky, Lighting::kSky);
  program.Set(ground, Lighting::kGround);
  // The sampler takes the number of a texture unit, not a texture; BeginLit binds the map to that
  // unit, 0.
  program.Set(shadow, 0);
}

void MeshLibrary::BeginLit(const CameraView& view, const engine::Mat4& lightViewProjection, unsigned shadowTexture) {
  current_ = &lit_;
  lit_.Begin(view, lightViewProjection);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  depthPass_ = false;
}

void MeshLibrary::BeginGround(const CameraView& view) {
  current_ = &ground_;
  // The identity only fills the parameter: the ground program reads no light matrix.
  ground_.Begin(view, engine::Mat4(1.0f));
  depthPass_ = false;
}

// first and count index the casters after BeginDepth and the uploaded instances after BeginLit or
// BeginGround, so a range from one list must not be used in the other's pass.
int MeshLibrary::Draw(MeshShape shape, size_t first, size_t count, bool mirrored) {
  if (count == 0) return 0;
  const float axes = ShapeMeshes::Bevelled(depthPass_ ? ShapeMeshes::Simpler(shape) : shape) ? 1.0f : 0.0f;
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  if (depthPass_) {
    // The faces turned to the sun; the sun's view is not mirrored as the camera's is.
    depth_.Set(depthAxes_, axes);
    glFrontFace(mirrored ? GL_CW : GL_CCW);
  } else {
    current_->program.Set(current_->axes, axes);
    // Corners run counter-clockwise seen from outside; the camera's turn of +Z into GL's -Z
    // mirrors the picture once, a negative scale once more.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
  }
  // The sun's map holds outlines only: every shape goes in as its simpler stand-in.
  if (depthPass_) shape = ShapeMeshes::Simpler(shape);
  const Mesh& m = meshes_[static_cast<size_t>(shape)];
  glBindVertexArray(m.vao);
  // An attribute pointer remembers the buffer bound when it is set, so the binding must precede
  // PointInstances. Both are repeated for each draw because the buffer depends on the pass and the
  // offset on first.
  glBindBuffer(GL_ARRAY_BUFFER, depthPass_ ? casters_.current() : instances_.current());
  PointInstances(first);
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
  // Culling is left off for whatever is drawn next, which is why each draw turns it on again.
  glDisable(GL_CULL_FACE);
  // Three indices make a triangle: 36 indices drawn for 10 instances return 120.
  return m.indexCount / 3 * static_cast<int>(count);
}

}  // namespace desktop
