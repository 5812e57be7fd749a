// How the scene files place widgets and fit the camera, shared by the scene builders: a widget's
// "anchor", "pivot", "offset" and "size" (reference pixels of the portrait canvas) with an
// optional "landscape" placement of the same fields, and the camera's "framing" with the HUD's
// "portraitMargins" and "landscapeMargins" (top, bottom, left, right; or a list of such, of which
// the renderer takes the one that shows the line largest), "portraitView": the "turn" and
// "pitch" in degrees and the "framing" of the view an upright screen takes instead, and up to
// which width-to-height ratio ("upToAspect", 1 unless given) a screen takes it,
// "sectionPadding": the shares across and along the line by which the stand the view frames is
// grown, and "closestShortSide": the least world width the screen's short side shows.
#pragma once

#include "platform/engine.h"

// Fields missing from p keep fallback's.
engine::Placement PlacementFrom(const engine::Json& p, const engine::Placement& fallback);
void ApplyPlacement(engine::RectTransform& r, const engine::Json& p, const engine::Placement& fallback);
void ApplyFraming(engine::Camera& camera, const engine::Json& cameraData);
