#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DropWindowBase.h"
#include "platform/core/Timer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContextualMenu.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/TextField.h"

class DownloadWindow;

// The floating drop window: a 40 x 40 square above every window. Text or text files dropped on
// it go to a download window (DropWindowHandOver.cpp); a press held 800 ms, or a contextual
// click, opens its menu (new download window, preferences, quit). A failure in any handler is
// shown, never passed on.
class DropWindow : public DropWindowBase {
 public:
  // Puts this class into the shell's factory.
  static void Install();

  static constexpr int kSide = 40;
  static constexpr int kHoldMs = 800;

  // A hold timer that knows its zone.
  class HoldTimer : public pf::Timer {
   public:
    int32_t Index = 0;
  };

  PF_ARRAY(pf::Canvas, Canvas1);
  PF_CONTROL(pf::ContextualMenu, ContextualMenu1);
  PF_CONTROL(pf::TextField, TextField1);
  std::array<HoldTimer, 3> Timer1;

  // Handlers (public for the tests that drive them).
  void Canvas1_MouseEnter(pf::Canvas& zone);
  void Canvas1_MouseExit(pf::Canvas& zone);
  bool Canvas1_MouseDown(pf::Canvas& zone, int x, int y);
  void Canvas1_MouseUp(pf::Canvas& zone, int x, int y);
  void Timer1_Action(HoldTimer& timer);
  void ContextualMenu1_Action(pf::ContextualMenu& menu, const std::string& caption);
  void Event_DropObject(pf::DragItem& item, int action) override;

  // The texts of a drop in drag order: the dragged text, then each dropped file's text (every
  // file is read); line ends of any kind become CR.
  static std::vector<std::string> DroppedTexts(pf::DragItem& item);

  bool p_DropCheck = false;
  std::array<bool, 3> p_EnterCheck{};
  std::array<bool, 3> p_MouseDownCheck{};
  int32_t p_Form = 0;
  int32_t p_MenuZone = -1;  // the zone whose menu is open, else -1
  int32_t p_KiokuSize = 0;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Resized() override;
  void MP_CMenu();
  // Ends the press on zone `zone` and shows the menu.
  void MP_MenuTakesPress(int zone);

 private:
  // The hand-over of one drop (steps 3 and 4 of the rules).
  void HandOver(pf::DragItem& item);
  // A new download window, shown (or hidden at once).
  static std::shared_ptr<DownloadWindow> NewDownloadWindow(bool hidden);
};
