// Classifies a component type once by casting, then by its type_info address.
#include "platform/desktop/ComponentKinds.h"

#include "platform/engine/Look.h"
#include "platform/engine/Render.h"
#include "platform/engine/Ui.h"

namespace desktop {
namespace {

// Finds the kind of a component by its exact runtime type. The casts run once per type: Of keeps
// each answer in known_, so that later components of that type cost a short scan of pointers. The
// first cast that succeeds decides, so a type that derived from two of these classes would take
// the kind tested earlier.
ComponentKind Classify(const engine::Component& c) {
  using K = ComponentKind;
  if (dynamic_cast<const engine::MeshRenderer*>(&c)) return K::MeshRenderer;
  if (dynamic_cast<const engine::RectTransform*>(&c)) return K::RectTransform;
  if (dynamic_cast<const engine::Image*>(&c)) return K::Image;
  if (dynamic_cast<const engine::Text*>(&c)) return K::Text;
  if (dynamic_cast<const engine::Button*>(&c)) return K::Button;
  if (dynamic_cast<const engine::Animator*>(&c)) return K::Animator;
  if (dynamic_cast<const engine::ParticleSystem*>(&c)) return K::ParticleSystem;
  if (dynamic_cast<const engine::TrailRenderer*>(&c)) return K::TrailRenderer;
  if (dynamic_cast<const engine::Slider*>(&c)) return K::Slider;
  if (dynamic_cast<const engine::Camera*>(&c)) return K::Camera;
  if (dynamic_cast<const engine::VideoPlayer*>(&c)) return K::VideoPlayer;
  if (dynamic_cast<const engine::Canvas*>(&c)) return K::Canvas;
  if (dynamic_cast<const engine::Look*>(&c)) return K::Look;
  return K::Other;
}

}  // namespace

ComponentKind ComponentKinds::Of(const engine::Component& c) {
  const std::type_info* type = &typeid(c);
  // Comparing addresses is enough: if one type ever had two type_info objects, it would only be
  // classified twice, with the same answer.
  for (const auto& [t, kind] : known_)
    if (t == type) return kind;
  const ComponentKind kind = Classify(c);
  known_.emplace_back(type, kind);
  return kind;
}

}  // namespace desktop
