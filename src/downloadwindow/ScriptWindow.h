#pragma once

#include <string>

#include "downloadwindow/ScriptOptionPanel.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Ui.h"
#include "scripts/ScriptOptionFile.h"

// The floating script window a download window opens: the URL-translation switches, the
// script list and the option panel of the chosen script, each option change saved at once.
// It holds no reference to the download window that opened it.
class ScriptWindow : public pf::Window {
 public:
  PF_CONTROL(pf::GroupBox, GroupBox1);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::CheckBox, CheckBox1);
  PF_CONTROL(pf::ListBox, ListBox1);
  PF_CONTROL(pf::CheckBox, CheckBox2);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::Placard, Placard1);
  PF_CONTROL(pf::CheckBox, CheckBox3);
  PF_ARRAY(pf::PopupMenu, PopupMenuOption);
  PF_ARRAY(pf::Label, StaticTextOption);
  PF_ARRAY(pf::TextField, EditFieldOption);
  PF_ARRAY(pf::CheckBox, CheckBoxOption);

  void CheckBox1_Action(pf::CheckBox&);
  bool ListBox1_CellBackgroundPaint(pf::ListBox&, pf::Graphics& g, int row, int column);
  bool ListBox1_CellClick(pf::ListBox& list, int row, int column, int x, int y);
  void ListBox1_Change(pf::ListBox& list);
  void CheckBox2_Action(pf::CheckBox&);
  void PushButton1_Action(pf::PushButton&);
  void CheckBox3_Action(pf::CheckBox&);
  void PopupMenuOption_Change(pf::PopupMenu& popup);
  void EditFieldOption_TextChange(pf::TextField& field);
  void CheckBoxOption_Action(pf::CheckBox& box);

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;

  void MP_ScriptReadURLTranslation();
  void MP_ScriptURLTranslationOptionSet(const pf::Control& changed);
  void MP_ScriptURLTranslationPrefRead();
  void MP_ScriptURLTranslationPrefWrite();
  void MP_Settei1();
  void MP_Settei2();

  bool p_OpenCheck = false;

 private:
  ScriptOptionPanel::Members Members();
  void BuildPanel(pf::ListBox& list, int row);

  ScriptOptionFile::Options p_URLTranslationOption;
  ScriptOptionFile::Edits edits_;  // stored since this window last saved
  std::string panelFile_;        // the script the panel was built for
};
