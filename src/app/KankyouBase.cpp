#include "app/KankyouBase.h"

void KankyouBase::Layout() {
  pf::WindowFrame frame;
  frame.title = "Preference";
  frame.width = 607;
  frame.height = 465;
  frame.resizable = false;
  frame.visible = false;
  ApplyFrame(frame);
}
