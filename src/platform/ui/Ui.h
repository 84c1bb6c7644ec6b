#pragma once

// The window layer: windows, controls, menus, dialogs and desktop services on Qt Widgets.
//
// Declaring a window from its control table
// -----------------------------------------
//   class FindWindow : public pf::Window {
//    public:
//     PF_CONTROL(pf::TextField, EditField1);            // accessor: EditField1->Text()
//     PF_CONTROL(pf::PushButton, PushButton1);
//     PF_ARRAY(pf::CheckBox, CheckBoxOption);           // accessor: CheckBoxOption(2)
//
//    protected:
//     void Layout() override {                          // the frame table
//       ApplyFrame({.title = "Find", .width = 300, .height = 120, .minWidth = 200});
//     }
//     void CreateControls() override {                  // one add per table row, in order
//       using namespace pf::layout;                     // L T R B locks: LTR, RB, ...
//       add<pf::TextField>("EditField1", {10, 10, 280, 22}, LTR).tab(1).help("...")
//           .font("System", 11).on(&pf::TextField::TextChange, &FindWindow::EditField1_TextChange);
//       add<pf::PushButton>("PushButton1", {200, 90, 90, 20}, RB).tab(2).caption("OK")
//           .defaultButton().on(&pf::PushButton::Action, &FindWindow::PushButton1_Action);
//       for (int i = 0; i < 3; ++i)
//         add<pf::CheckBox>("CheckBoxOption", i, {10, 40 + 20 * i, 100, 20}).caption("x")
//             .on(&pf::CheckBox::Action, &FindWindow::CheckBoxOption_Action);
//     }
//     void Event_Open() override { ... }                // every control exists and is bound
//
//    private:
//     void EditField1_TextChange(pf::TextField& field);  // the sender comes first
//     void PushButton1_Action(pf::PushButton& button);
//     void CheckBoxOption_Action(pf::CheckBox& box);    // box.Index() tells the element
//   };
//   auto w = pf::NewWindow<FindWindow>();               // Layout, CreateControls, Open
//
// Coordinates are window content coordinates for every control, also inside containers:
// .page("PagePanel1", 2) puts a control on page 2 (counted from 1) of a panel and
// .parent("GroupBox1") into a container; a hidden or disabled container hides or disables
// its controls. Each event X is a std::function member X, raised through a virtual Event_X
// so that a subclass (a list box class of its own) can handle it itself.
//
// Menus: one pf::MenuBar model (Application::GetMenuBar) shown in every window. Handlers are
// bound by item name with AddMenuHandler on controls (.menu(...) in a row), windows and the
// application; a command goes focused control -> front window -> application, and the first
// handler answering true ends it. The enabling pass (AutoEnable, then EnableMenuItems of
// application, window, control) runs before a menu opens and before a shortcut.
//
// Tests: a pf::DialogResponder answers every dialog and pop-up menu from a queue and logs
// it; pf::KeyboardOverride fixes the modifier keys; SetUrlOpener / SetProgramStarter keep
// URLs and programs inside the test.

#include "platform/ui/Application.h"
#include "platform/ui/BevelButton.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ContextualMenu.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DisclosureTriangle.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/MenuCommands.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Placard.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ProgressWheel.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Separator.h"
#include "platform/ui/Sound.h"
#include "platform/ui/TabPanel.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
