#pragma once

// A model window for the later window issues: a frame table, then one `add` per row of the
// control table, in creation order, with the handlers bound as <Control>_<Event>.
//
//   1. Accessors: PF_CONTROL(Type, Name) for each control, PF_ARRAY for control arrays.
//   2. Layout(): ApplyFrame with the frame table's values (content size, limits, kind).
//   3. CreateControls(): add<Type>("Name", {Left, Top, Width, Height}, locks), then the row's
//      columns: .page(panel, n) or .parent(container), .tab(n), .hidden(), .help("..."),
//      .font("Osaka", 10), kind-specific values, and .on(&Type::Event, &W::Name_Event).
//   4. Handlers take the sender first; an array's elements share one and read Index().

#include <string>
#include <vector>

#include "platform/ui/Ui.h"

namespace example {

class ExampleWindow : public pf::Window {
 public:
  PF_CONTROL(pf::PagePanel, PagePanel1);
  PF_CONTROL(pf::ListBox, ListBox1);
  PF_CONTROL(pf::TextField, EditField2);
  PF_CONTROL(pf::BevelButton, BevelButton3);
  PF_CONTROL(pf::GroupBox, GroupBox1);
  PF_CONTROL(pf::CheckBox, ScriptCheckBox1);
  PF_CONTROL(pf::RadioButton, RadioButton1);
  PF_CONTROL(pf::RadioButton, RadioButton2);
  PF_CONTROL(pf::PopupMenu, PopupMenu1);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::SegmentedControl, SegmentedControl1);
  PF_ARRAY(pf::CheckBox, CheckBoxOption);

  // What the handlers saw, for the tests.
  std::vector<std::string> seen;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override { seen.push_back("Open"); }

 private:
  void PagePanel1_Change(pf::PagePanel& panel);
  void BevelButton3_Action(pf::BevelButton& button);
  bool ListBox1_KeyDown(pf::ListBox& list, const std::string& key);
  void ListBox1_DropObject(pf::ListBox& list, pf::DragItem& item, int action);
  void EditField2_TextChange(pf::TextField& field);
  void ScriptCheckBox1_Action(pf::CheckBox& box);
  void PopupMenu1_Change(pf::PopupMenu& popup);
  void PushButton1_Action(pf::PushButton& button);
  void SegmentedControl1_Action(pf::SegmentedControl& seg, int index);
  void CheckBoxOption_Action(pf::CheckBox& box);
};

}  // namespace example
