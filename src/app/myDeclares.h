#pragma once

#include "platform/ui/Geometry.h"

namespace pf {
class Window;
}

// Animated window resize.
namespace myDeclares {

// The frame after a resize by (dW, dH) that keeps the anchor of `mode` in place: 0 to 3 the
// top-left, top-right, bottom-left and bottom-right corners, 4 to 7 the middles of the top,
// left, bottom and right edges; any other mode leaves the frame as it is. Only its left and
// top are taken from the result; a half difference is cut towards zero.
pf::Rect ResizedFrame(pf::Rect frame, int dW, int dH, int mode);

// Animates `window` to the new content size around the anchor of `mode`, then sets its top,
// left, width and height exactly.
void SmoothResize(pf::Window& window, int newWidth, int newHeight, int mode);

}  // namespace myDeclares
