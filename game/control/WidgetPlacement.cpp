#include "game/control/WidgetPlacement.h"

namespace {
engine::Vec2 Vec2From(const engine::Json& j, engine::Vec2 fallback) {
  return j.is_array() && j.size() == 2 ? engine::Vec2(j[0].get<float>(), j[1].get<float>()) : fallback;
}
// One set of four numbers, or a list of such sets.
std::vector<engine::Vec4> MarginsFrom(const engine::Json& j) {
  auto one = [](const engine::Json& m) {
    return engine::Vec4(m.at(0).get<float>(), m.at(1).get<float>(), m.at(2).get<float>(), m.at(3).get<float>());
  };
  std::vector<engine::Vec4> list;
  if (!j.is_array() || j.empty()) return list;
  if (!j[0].is_array()) return {one(j)};
  for (const auto& m : j) list.push_back(one(m));
  return list;
}
}  // namespace

engine::Placement PlacementFrom(const engine::Json& p, const engine::Placement& fallback) {
  const engine::Json none;
  return {Vec2From(p.value("anchor", none), fallback.anchor), Vec2From(p.value("pivot", none), fallback.pivot),
          Vec2From(p.value("offset", none), fallback.offset), Vec2From(p.value("size", none), fallback.size)};
}

void ApplyPlacement(engine::RectTransform& r, const engine::Json& p, const engine::Placement& fallback) {
  const engine::Placement portrait = PlacementFrom(p, fallback);
  r.anchor = portrait.anchor;
  r.pivot = portrait.pivot;
  r.offset = portrait.offset;
  r.size = portrait.size;
  if (p.contains("landscape")) r.SetLandscape(PlacementFrom(p.at("landscape"), portrait));
}

void ApplyFraming(engine::Camera& camera, const engine::Json& c) {
  // The share of each stand's camera size the line needs; the renderer fits it between the HUD.
  const engine::Json framing = c.value("framing", engine::Json());
  const bool framed = framing.is_array() && framing.size() == 2;
  camera.framingWidth = framed ? framing[0].get<float>() : 0;
  camera.framingHeight = framed ? framing[1].get<float>() : 0;
  camera.portraitMargins = MarginsFrom(c.value("portraitMargins", engine::Json()));
  camera.landscapeMargins = MarginsFrom(c.value("landscapeMargins", engine::Json()));
  // Upright, the line may run up the screen: a turn and pitch of the view with its own framing.
  const engine::Json upright = c.value("portraitView", engine::Json());
  const engine::Json uprightFraming = upright.is_object() ? upright.value("framing", engine::Json()) : engine::Json();
  if (uprightFraming.is_array() && uprightFraming.size() == 2) {
    camera.portraitTurn = upright.value("turn", 0.0f);
    camera.portraitPitch = upright.value("pitch", 0.0f);
    camera.portraitFramingWidth = uprightFraming[0].get<float>();
    camera.portraitFramingHeight = uprightFraming[1].get<float>();
    camera.portraitUpToAspect = upright.value("upToAspect", 1.0f);
  }
  // How much of the line around the stand in view shows with it.
  const engine::Json padding = c.value("sectionPadding", engine::Json());
  if (padding.is_array() && padding.size() == 2) {
    camera.sectionPaddingAcross = padding[0].get<float>();
    camera.sectionPaddingAlong = padding[1].get<float>();
  }
  camera.closestShortSide = c.value("closestShortSide", 0.0f);
}
