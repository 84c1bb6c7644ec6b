#pragma once

// The pointer of the X server on $DISPLAY driven through its XTEST extension, as a user's
// mouse would drive it: the events reach every client, grabs and drags included. The
// libraries are loaded when it is made; Ok() is false when they or the display are missing.
//
//   test::XTestPointer mouse;
//   mouse.Move(widget->mapToGlobal(p)); mouse.Press(); ... mouse.Release();

#include <QPoint>

namespace test {

class XTestPointer {
 public:
  XTestPointer();
  ~XTestPointer();
  XTestPointer(const XTestPointer&) = delete;
  XTestPointer& operator=(const XTestPointer&) = delete;

  bool Ok() const { return display_ != nullptr; }
  // To a point of the screen, in device pixels.
  void Move(const QPoint& global);
  // The left button.
  void Press();
  void Release();
  // Wheel clicks: positive turns it towards the user (the view goes down), negative away.
  void Wheel(int clicks);
  // The right button, pressed and let go where the pointer is.
  void RightClick();
  // Presses at `from`, moves in steps to `to` and lets go there, a step a turn of a timer, so
  // that a drag's own loop takes the events as a user's; false when the steps did not run.
  bool Drag(const QPoint& from, const QPoint& to);

 private:
  void Button(unsigned int button, bool down);

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned int, int, unsigned long) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*close_)(void*) = nullptr;
};

}  // namespace test
