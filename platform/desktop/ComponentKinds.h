// Sorts components into the kinds the desktop backend draws or routes input to, so that walking
// the scene every frame costs one cached lookup per component instead of a cast per kind.
#pragma once

#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {
class Component;
}

namespace desktop {

enum class ComponentKind : uint8_t {
  Other,
  Camera,
  MeshRenderer,
  Animator,
  ParticleSystem,
  TrailRenderer,
  RectTransform,
  Image,
  Text,
  Button,
  Slider,
  VideoPlayer,
  Canvas,
  Look,
};

class ComponentKinds {
 public:
  // The kind of c; a type seen for the first time is classified once and remembered.
  ComponentKind Of(const engine::Component& c);

 private:
  std::vector<std::pair<const std::type_info*, ComponentKind>> known_;
};

}  // namespace desktop
