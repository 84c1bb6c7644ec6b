#pragma once

// One control of each kind at the sizes the windows use, to look at (GalleryTest saves its
// rendering when QUORVIN_GALLERY_DIR names a folder) and to test how controls draw.

#include "platform/ui/Ui.h"

namespace gallery {

class GalleryWindow : public pf::Window {
 public:
  PF_CONTROL(pf::Label, Title);
  PF_CONTROL(pf::CheckBox, LatinBox);
  PF_CONTROL(pf::CheckBox, TallBox);
  PF_CONTROL(pf::Label, TallNote);
  PF_CONTROL(pf::GroupBox, Choices);
  PF_CONTROL(pf::RadioButton, RadioA);
  PF_CONTROL(pf::RadioButton, RadioB);
  PF_CONTROL(pf::RadioButton, RadioC);
  PF_CONTROL(pf::TextField, Field);
  PF_CONTROL(pf::PopupMenu, Popup);
  PF_CONTROL(pf::PushButton, SaveButton);
  PF_CONTROL(pf::PushButton, OkButton);
  PF_CONTROL(pf::BevelButton, AddButton);
  PF_CONTROL(pf::BevelButton, InfoButton);
  PF_CONTROL(pf::BevelButton, MenuButton);
  PF_CONTROL(pf::BevelButton, WideButton);
  PF_CONTROL(pf::DisclosureTriangle, Triangle);
  PF_CONTROL(pf::SegmentedControl, Segments);
  PF_CONTROL(pf::ListBox, List);
  PF_CONTROL(pf::TextArea, Area);
  PF_CONTROL(pf::ProgressBar, Bar);
  PF_CONTROL(pf::ProgressWheel, Wheel);
  PF_CONTROL(pf::Separator, Line);
  PF_CONTROL(pf::TabPanel, Tabs);
  PF_CONTROL(pf::Label, TabLabel);

 protected:
  void Layout() override;
  void CreateControls() override;
};

}  // namespace gallery
