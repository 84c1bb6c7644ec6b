#include "app/Kankyou.h"

void Kankyou::Layout() {
  pf::WindowFrame frame;
  frame.title = "環境設定";
  frame.width = 607;
  frame.height = 465;
  frame.resizable = false;
  frame.visible = false;
  ApplyFrame(frame);
}
