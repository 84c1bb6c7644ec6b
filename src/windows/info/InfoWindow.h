#pragma once

#include <string>

#include "app/EditCMenu.h"
#include "app/allEditfield.h"
#include "downloadwindow/InfoWindowBase.h"
#include "links/ContextTextArea.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/DisclosureTriangle.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PushButton.h"

// The information window: a sheet of the download window whose information button probed a
// URL, one for each probe result. Shows the URL, status, file name, size and (unfolded) the
// response header; can put the URL into the owner's current item or on the clipboard.
//
// Texts are shown without any URL's user:password@; the URL that goes back into the item
// keeps them, as the item had it.
class InfoWindow : public InfoWindowBase {
 public:
  // Puts this class into the download window's factory.
  static void Install();

  // Heights of the folded and the unfolded window.
  static constexpr int kFoldedHeight = 160;
  static constexpr int kUnfoldedHeight = 300;

  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(allEditfield, EditField1);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::Label, StaticText2);
  PF_CONTROL(pf::Label, StaticText3);
  PF_CONTROL(pf::Label, StaticText4);
  PF_CONTROL(pf::Label, StaticText5);
  PF_CONTROL(pf::Label, StaticText6);
  PF_CONTROL(pf::PushButton, PushButton2);
  PF_CONTROL(EditCMenu, EditCMenu1);
  PF_CONTROL(ContextTextArea, EditField2);
  PF_CONTROL(pf::DisclosureTriangle, DisclosureTriangle1);
  PF_CONTROL(pf::PushButton, PushButton3);

  void MP_SetProbe(const std::string& url, const std::string& statusText,
                   const std::string& fileName, const std::string& sizeText,
                   const std::string& headerText) override;

  void PushButton1_Action(pf::PushButton& button);
  void PushButton2_Action(pf::PushButton& button);
  void PushButton3_Action(pf::PushButton& button);
  void DisclosureTriangle1_Action(pf::DisclosureTriangle& triangle);

 protected:
  void Layout() override;
  void CreateControls() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Close() override;

 private:
  bool EditField1_MouseDown(pf::TextField& field, int x, int y);
  bool EditField2_ConstructContextualMenu(pf::TextArea& area, pf::MenuItem& base, int x, int y);

  std::string probedURL_;  // as the item had it, user:password@ included
};
