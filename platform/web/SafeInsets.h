// The browser's safe-area insets (a notch, a camera hole, rounded corners, a home bar: the page's
// env(safe-area-inset-*)) turned into the game's safe area, which knows a notch on one edge and a
// rounding of every corner. Plain C++ (no browser).
#pragma once

#include "platform/desktop/UiLayout.h"

namespace web {

// How far each edge of the canvas is unfit for widgets, in canvas pixels.
struct CanvasInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
};

// The safe area that keeps every widget of a width x height canvas out of all four insets: the
// notch is the inset of the edge the game keeps it on (the top upright, the left turned
// landscape) and the corners' rounding covers the deepest of the other three. Never smaller than
// least (the page's safeArea option), in either figure.
desktop::SafeArea SafeAreaFor(const CanvasInsets& insets, int width, int height, const desktop::SafeArea& least);

}  // namespace web
