#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/EditCMenu.h"
#include "app/allEditfield.h"
#include "app/win_window.h"
#include "items/FormParser.h"
#include "platform/core/Ref.h"
#include "platform/ui/Ui.h"

class MItemInfoWindow;

// "Form Sender": the forms of a page that an item settings sheet fetched. The user picks a
// form, edits its fields, and either has the sheet send it now or hands its action and data
// to the sheet's URL and POST fields. It never opens a connection itself.
class FormWindow : public win_window {
 public:
  PF_CONTROL(allEditfield, EditField1);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::PushButton, PushButton2);
  PF_CONTROL(pf::PopupMenu, PopupMenu1);
  PF_CONTROL(pf::Label, StaticText4);
  PF_CONTROL(pf::ListBox, ListBox1);
  PF_CONTROL(pf::CheckBox, CheckBox1);
  PF_CONTROL(pf::Label, StaticText2);
  PF_CONTROL(pf::PushButton, PushButton3);
  PF_CONTROL(EditCMenu, EditCMenu1);
  PF_CONTROL(pf::PopupMenu, PopupMenu2);
  PF_CONTROL(pf::Label, StaticText3);
  PF_CONTROL(pf::PopupMenu, PopupMenu3);
  PF_CONTROL(pf::PushButton, PushButton4);
  PF_CONTROL(pf::PushButton, PushButton5);

  std::string p_SendAddress;
  std::string p_Action;
  // The sheet that opened this window, held weakly: a hand-over after it closed does nothing.
  std::weak_ptr<MItemInfoWindow> p_MItemInfoWindow;
  bool p_RedirectForm = false;
  bool p_GETCheck = false;

  void MP_InSoce(const std::string& forms);

  // The rows of the list as the submission reads them.
  std::vector<FormFieldRow> Rows() const;

  void PushButton1_Action(pf::PushButton& button);  // "今すぐ送信"
  void PushButton5_Action(pf::PushButton& button);  // "DL時に送信"

 protected:
  std::vector<std::string> p_FormSoce;

  void Layout() override;
  void CreateControls() override;

  bool EditField1_MouseDown(allEditfield& field, int x, int y);
  bool EditField1_KeyDown(allEditfield& field, const std::string& key);
  void PushButton2_Action(pf::PushButton& button);
  void PopupMenu1_Change(pf::PopupMenu& menu);
  bool ListBox1_KeyDown(pf::ListBox& list, const std::string& key);
  bool ListBox1_CellBackgroundPaint(pf::ListBox& list, pf::Graphics& g, int row, int column);
  bool ListBox1_CellTextPaint(pf::ListBox& list, pf::Graphics& g, int row, int column, int x,
                              int y);
  void ListBox1_Change(pf::ListBox& list);
  void CheckBox1_Action(pf::CheckBox& box);
  void PushButton3_Action(pf::PushButton& button);
  void PopupMenu2_Change(pf::PopupMenu& menu);
  void PopupMenu3_Change(pf::PopupMenu& menu);
  void PushButton4_Action(pf::PushButton& button);

  void MP_FormSyokika();
  void MP_SelectForm(const std::string& form);

 private:
  // The sheet, while it is open.
  std::shared_ptr<MItemInfoWindow> Sheet() const;
  void RemoveSelectedRow(pf::ListBox& list);
  int p_OldSelectIndex = 0;
};
