#pragma once

#include "app/WindowMaker.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Label.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Separator.h"
#include "platform/ui/Window.h"

// The first-run question: which windows to open at start-up (a download window, the drop
// window). OK stores the ticked choices and opens those windows at once.
class StartUpPrefWindow : public pf::Window, public WindowMaker<StartUpPrefWindow> {
 public:
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::CheckBox, CheckBox2);
  PF_CONTROL(pf::CheckBox, CheckBox4);
  PF_CONTROL(pf::Label, StaticText3);
  PF_CONTROL(pf::Label, StaticText5);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::Separator, Separator1);
  PF_CONTROL(pf::Separator, Separator2);

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;

 private:
  void PushButton1_Action(pf::PushButton& button);
};
