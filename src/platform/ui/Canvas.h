#pragma once

#include <functional>

#include "platform/core/Ref.h"
#include "platform/ui/Control.h"

namespace pf {

class Graphics;
class Picture;

// A drawing surface: Backdrop is drawn first, then Paint. Mouse events arrive in the
// canvas's own coordinates; MouseEnter/MouseExit follow the pointer.
class Canvas : public Control {
 public:
  const Ref<Picture>& Backdrop() const { return backdrop_; }
  void SetBackdrop(const Ref<Picture>& pic);

  std::function<void(Graphics& g)> Paint;
  std::function<void()> MouseEnter;
  std::function<void()> MouseExit;
  std::function<void(int x, int y)> MouseMove;
  std::function<void(int x, int y)> MouseDrag;
  virtual void Event_Paint(Graphics& g);
  virtual void Event_MouseEnter();
  virtual void Event_MouseExit();
  virtual void Event_MouseMove(int x, int y);
  virtual void Event_MouseDrag(int x, int y);

  // Called by the widget.
  void PaintNow(QWidget& w);
  void Pointer(int kind, int x, int y);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  Ref<Picture> backdrop_;
};

}  // namespace pf
