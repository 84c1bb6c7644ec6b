#pragma once

#include <cstdint>
#include <string>

#include "app/ScrapWindowBase.h"
#include "app/SelListBox.h"
#include "app/allEditfield.h"
#include "links/ContextTextArea.h"
#include "platform/ui/BevelButton.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/RadioButton.h"

// The scrap window: a work window where URLs are collected before they go to a download
// window. Three pages behind three tab buttons: the URL list (ScrapWindowList.cpp, handed
// over by ScrapWindowHandOver.cpp), a text editor whose URLs can be extracted
// (ScrapWindowEditor.cpp) and a generator of numbered URLs (ScrapWindowGenerator.cpp). Each
// window is independent; a new one is made for every opener.
class ScrapWindow : public ScrapWindowBase {
 public:
  // Puts this class into the shell's factory.
  static void Install();

  static constexpr const char* kCountLabel = "リスト項目数: ";

  // Tab buttons.
  PF_CONTROL(pf::BevelButton, BevelButton1);  // "URL List"
  PF_CONTROL(pf::BevelButton, BevelButton2);  // "TextEdit"
  PF_CONTROL(pf::BevelButton, BevelButton4);  // "URL Generator"
  PF_CONTROL(pf::PagePanel, PagePanel1);
  // The URL list page.
  PF_CONTROL(SelListBox, ListBox1);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::BevelButton, BevelButton10);  // "全削除"
  PF_CONTROL(pf::BevelButton, BevelButton9);   // "URL登録"
  // The text editor page.
  PF_CONTROL(ContextTextArea, EditField2);
  PF_CONTROL(pf::PushButton, PushButton1);     // "URL抽出"
  PF_CONTROL(pf::BevelButton, BevelButton11);  // "全削除"
  PF_CONTROL(pf::BevelButton, BevelButton3);   // "書き出し..."
  // The URL generator page.
  PF_CONTROL(allEditfield, allEditfield2);    // (1) before the sequence
  PF_CONTROL(allEditfield, allEditfield3);    // (2) start
  PF_CONTROL(allEditfield, allEditfield4);    // (2) end
  PF_CONTROL(pf::CheckBox, CheckBox1);        // "桁揃え"
  PF_CONTROL(allEditfield, allEditfield5);    // (3) after the sequence
  PF_CONTROL(allEditfield, allEditfield1);    // (4) the pattern
  PF_CONTROL(pf::RadioButton, RadioButton1);  // into the URL list
  PF_CONTROL(pf::RadioButton, RadioButton2);  // into the editor
  PF_CONTROL(pf::PushButton, PushButton2);    // "連番URL生成"

  // Rows of this list are being dragged: a drop of them on the list or the tab adds nothing.
  bool p_DragCheck = false;
  // Where the URL extraction goes on searching; 0 outside an extraction.
  int32_t p_urllistupcount = 0;

  // A URLBatchText into the list: each line trimmed, sequences expanded, http, ttp and ftp
  // lines kept.
  void MP_ReadDownloadList(const std::string& text);
  // One row, as it is; an empty URL is ignored.
  void MP_AddDownloadItem(const std::string& url);
  // Every "http://" URL of the text, as rows.
  void MP_URLlistUp(const std::string& text);
  void MP_EditorPageWith(const std::string& text) override;

  // Handlers (public for the tests that drive them).
  void BevelButton1_Action(pf::BevelButton& b);
  void BevelButton2_Action(pf::BevelButton& b);
  void BevelButton4_Action(pf::BevelButton& b);
  void BevelButton1_Open(pf::BevelButton& b);
  void BevelButton1_DropObject(pf::BevelButton& b, pf::DragItem& item, int action);

  void ListBox1_Open(SelListBox& list);
  bool ListBox1_KeyDown(SelListBox& list, const std::string& key);
  void ListBox1_DropObject(SelListBox& list, pf::DragItem& item, int action);
  bool ListBox1_DragRow(SelListBox& list, pf::DragItem& drag, int row);
  bool ListBox1_CellBackgroundPaint(SelListBox& list, pf::Graphics& g, int row, int column);
  bool ListBox1_ConstructContextualMenu(SelListBox& list, pf::MenuItem& base, int x, int y);
  bool ListBox1_ContextualMenuAction(SelListBox& list, pf::MenuItem& chosen);
  void BevelButton10_Action(pf::BevelButton& b);
  void BevelButton9_Action(pf::BevelButton& b);

  void EditField2_Open(ContextTextArea& area);
  bool EditField2_ConstructContextualMenu(ContextTextArea& area, pf::MenuItem& base, int x, int y);
  bool EditField2_ContextualMenuAction(ContextTextArea& area, pf::MenuItem& chosen);
  void PushButton1_Action(pf::PushButton& b);
  void BevelButton11_Action(pf::BevelButton& b);
  void BevelButton3_Action(pf::BevelButton& b);

  void allEditfield2_TextChange(pf::TextField& field);
  void allEditfield3_TextChange(pf::TextField& field);
  void allEditfield4_TextChange(pf::TextField& field);
  void allEditfield5_TextChange(pf::TextField& field);
  void allEditfield1_TextChange(pf::TextField& field);
  bool allEditfield1_KeyDown(pf::TextField& field, const std::string& key);
  void PushButton2_Action(pf::PushButton& b);

  // Menu commands.
  bool _EditCopy_Action();
  bool _EditPaste_Action();
  bool _menu_All_Action();
  bool _menu_del_Action();
  bool _menu_SelDel_Action();
  bool _menu_kakidasi_Action();
  bool _menu_urlcopy_Action();
  void Event_EnableMenuItems() override;

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Moved() override;
  void AddMenuHandlers();
  void MP_SelDelete();
  void MP_DLURLTouroku();

 private:
  void CreateTabsAndList();
  void CreateEditor();
  void CreateGenerator();
  // Page switches: the page, its tab pressed with back2, the others released with back.
  void MP_KirikaeURLlist();
  void MP_KirikaeEditor();
  void MP_KirikaeGenerator();
  void ShowPage(int page);
  void MP_RenbanPreviw();
  void MP_ListCountPrint();
  // The scrap window is the one menu commands go to (the floating drop window passed over).
  bool IsFrontWindow() const;
};
