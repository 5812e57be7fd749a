// The page's insets to the game's two figures, by the edge the game keeps its notch on.
#include "platform/web/SafeInsets.h"

#include <algorithm>
#include <cmath>

namespace web {

desktop::SafeArea SafeAreaFor(const CanvasInsets& insets, int width, int height, const desktop::SafeArea& least) {
  const bool turned = desktop::UiLayout::Landscape(width, height);
  const float notch = turned ? insets.left : insets.top;
  const float others = turned ? std::max({insets.top, insets.right, insets.bottom})
                              : std::max({insets.right, insets.bottom, insets.left});
  // A corner of radius r keeps r (1 - 1/sqrt 2) from every edge (UiLayout::SafeRect); a hundredth
  // of a pixel more, so that rounding never leaves a widget a hair inside an inset.
  const float radius = others > 0 ? others / (1 - 1 / std::sqrt(2.0f)) + 0.01f : 0;
  return {std::max({least.notch, notch, 0.0f}), std::max(least.cornerRadius, radius)};
}

}  // namespace web
