#pragma once

#include "app/allEditfield.h"
#include "app/win_window.h"
#include "platform/core/Ref.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/DisclosureTriangle.h"
#include "platform/ui/Label.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextArea.h"

class DownloadWindow;

// What a probe of the information button found: the URL, a status text, the file name, the
// size and the headers, shown as a sheet of its download window, whose current item the
// buttons act on.
class InfoWindow : public win_window {
 public:
  PF_CONTROL(allEditfield, EditField1);  // the URL
  PF_CONTROL(pf::Label, StaticText6);    // 状    況
  PF_CONTROL(pf::Label, StaticText2);    // ファイル名
  PF_CONTROL(pf::Label, StaticText4);    // ファイルサイズ
  PF_CONTROL(pf::PushButton, PushButton2);
  PF_CONTROL(pf::PushButton, PushButton3);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::DisclosureTriangle, DisclosureTriangle1);
  // The headers, line by line (a one-line field would drop their line ends).
  PF_CONTROL(pf::TextArea, EditField2);

  // The download window whose current item the buttons act on; nil once this one closes.
  pf::Ref<DownloadWindow> p_Window;

  void PushButton2_Action(pf::PushButton& button);
  void PushButton3_Action(pf::PushButton& button);
  void PushButton1_Action(pf::PushButton& button);
  void DisclosureTriangle1_Action(pf::DisclosureTriangle& triangle);

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Close() override;
};
