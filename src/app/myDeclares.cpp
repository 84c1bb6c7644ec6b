/*
 * Works out where a window must go so that a chosen corner or edge middle stays put, then animates
 * it there. ResizedFrame is plain arithmetic on the four edges; SmoothResize gives it the size
 * differences and uses the caller's own width and height for the rest.
 */
#include "app/myDeclares.h"

#include <QWidget>

#include "platform/ui/Window.h"

namespace myDeclares {

namespace {
// value + delta computed in double precision, turned back into a whole number on its own.
int Shift(int value, double delta) {
  return static_cast<int>(static_cast<double>(value) + delta);
}
}  // namespace

pf::Rect ResizedFrame(pf::Rect f, int dW, int dH, int mode) {
  int top = f.top, left = f.left, bottom = f.top + f.height, right = f.left + f.width;
  const double hw = dW / 2.0, hh = dH / 2.0;
  switch (mode) {
    case 0:
      bottom += dH;
      right += dW;
      break;
    case 1:
      left -= dW;
      bottom += dH;
      break;
    case 2:
      top -= dH;
      right += dW;
      break;
    case 3:
      // Shrinking uses the same lines with negative differences: a dH of -40 moves the top down by
      // 40.
      top -= dH;
      left -= dW;
      break;
    case 4:
      left = Shift(left, -hw);
      bottom += dH;
      right = Shift(right, hw);
      break;
    case 5:
      top = Shift(top, -hh);
      bottom = Shift(bottom, hh);
      right += dW;
      break;
    case 6:
      top -= dH;
      left = Shift(left, -hw);
      right = Shift(right, hw);
      break;
    case 7:
      top = Shift(top, -hh);
      left -= dW;
      bottom = Shift(bottom, hh);
      break;
    default:
      break;
  }
  // Each edge was cut on its own, so the size can miss by one: in mode 4, left -100, width 300 and
  // dW 5 give edges -102 and 202, a width of 304, not 305.
  return {left, top, right - left, bottom - top};
}

void SmoothResize(pf::Window& window, int newWidth, int newHeight, int mode) {
  const pf::Rect now{window.Left(), window.Top(), window.Width(), window.Height()};
  const pf::Rect to =
      ResizedFrame(now, newWidth - window.Width(), newHeight - window.Height(), mode);
  window.AnimateFrame(to.left, to.top, newWidth, newHeight);
  window.SetTop(to.top);
  window.SetLeft(to.left);
  window.SetWidth(newWidth);
  window.SetHeight(newHeight);
  window.TopWidget()->update();
}

}  // namespace myDeclares
