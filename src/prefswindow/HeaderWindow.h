#pragma once

#include <string>
#include <vector>

#include "app/WindowMaker.h"
#include "app/allEditfield.h"
#include "app/win_window.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Ui.h"

// The editor of the custom header sets of "CustomHeader": choose a set, edit its name, its
// seven header lines and its extra text, register it as a new set, save it over the chosen
// one, delete it. Every change of the list is written to the file at once. One window at a
// time (HeaderWindow::Shared()).
class HeaderWindow : public win_window, public WindowMaker<HeaderWindow> {
 public:
  PF_CONTROL(pf::Label, StaticText2);
  PF_CONTROL(pf::PopupMenu, PopupMenu1);
  PF_CONTROL(pf::PushButton, PushButton4);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(allEditfield, EditField3);
  PF_CONTROL(pf::PushButton, PushButton2);
  PF_CONTROL(pf::PushButton, PushButton3);
  PF_CONTROL(pf::Separator, Separator1);
  PF_ARRAY(pf::CheckBox, CheckBox1);
  PF_ARRAY(allEditfield, EditField2);
  PF_CONTROL(pf::CheckBox, CheckBox2);
  PF_CONTROL(pf::TextArea, EditField1);
  PF_CONTROL(pf::PushButton, PushButton5);
  PF_CONTROL(pf::PushButton, PushButton1);

  std::vector<std::string> p_CustomHeader;  // HeaderSetRecord per set, the default set first

  // Lists the set names (an unnamed set too, so a row is always its set) and chooses the
  // set in use.
  void MP_CustomHeaderSetup();

  void PopupMenu1_Change(pf::PopupMenu&);
  void Edited(pf::Control&);  // any field or box: the shown set has unsaved edits
  void PushButton4_Action(pf::PushButton&);
  void PushButton2_Action(pf::PushButton&);
  void PushButton3_Action(pf::PushButton&);
  void PushButton5_Action(pf::PushButton&);
  void PushButton1_Action(pf::PushButton&);

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  void MP_TextChange(bool changed);
  void MP_ListUpdate(int index);

  bool p_TextChangeCheck = false;

 private:
  void MP_ListSelect(int index);
  bool MP_CustomHeaderSave();
  std::string RecordFromFields();
};
