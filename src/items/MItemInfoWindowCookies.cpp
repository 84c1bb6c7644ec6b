// The cookie list and the page URL list of tab 設定3 (striped rows, delete, the hand-over
// to the download window's jar, "URL置換"), and the copy command of the two lists.

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "items/MItemInfoWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Bytes.h"

namespace {

bool Stripe(pf::Graphics& g, int row) {
  if (row % 2 == 1) {
    g.SetForeColor(pf::ListBox::kStripeColour);
    g.FillRect(0, 0, g.Width(), g.Height());
  }
  return false;
}

// The text up to and including its last "/" ("" without one).
std::string Directory(const std::string& url) {
  const size_t slash = url.rfind('/');
  return slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
}

bool Selectable(SelListBox& list) {
  return list.ListCount() > 0 && list.ListIndex() >= 0 && !list.Cell(list.ListIndex(), 0).empty();
}

}  // namespace

bool MItemInfoWindow::ListBox2_CellBackgroundPaint(SelListBox&, pf::Graphics& g, int row, int) {
  return Stripe(g, row);
}

bool MItemInfoWindow::ListBox1_CellBackgroundPaint(SelListBox&, pf::Graphics& g, int row, int) {
  return Stripe(g, row);
}

void MItemInfoWindow::PushButton5_Action(pf::PushButton&) {
  if (ListBox2->ListCount() > 0 && ListBox2->ListIndex() >= 0)
    ListBox2->RemoveRow(ListBox2->ListIndex());
}

void MItemInfoWindow::PushButton9_Action(pf::PushButton&) {
  pf::Ref<DownloadWindow> w = p_Swindow();
  if (ListBox2->ListCount() == 0 || !w) return;
  const std::string origin = Directory(EditField5->Text());
  w->p_Cookie.clear();
  // The mixed mark is no cookie: the jar never sends it.
  for (int r = 0; r < ListBox2->ListCount(); ++r) {
    const std::string cookie = ListBox2->Cell(r, 0);
    if (!pf::TextEq(cookie, "---")) w->p_Cookie.push_back(origin + "\x01" + cookie);
  }
  w->SetTitle("◆Downloader◆");
  pf::MsgBox("ウインドウのダウンロードアイテム全てににクッキーを設定しました");
}

void MItemInfoWindow::ListBox1_Change(SelListBox& list) {
  PushButton8->SetEnabled(list.ListIndex() >= 0);
}

void MItemInfoWindow::PushButton8_Action(pf::PushButton&) {
  if (ListBox1->ListIndex() < 0) return;
  EditField1->SetText(ListBox1->Cell(ListBox1->ListIndex(), 0));
  pf::MsgBox("URLを置き換えました");
}

void MItemInfoWindow::MP_URLFormListup(const std::string& text) {
  static constexpr std::string_view kEnds = " \r\n\t\x0b\x17\"><)(,";
  size_t at = 0;
  while ((at = text.find("http://", at)) != std::string::npos) {
    size_t end = at + 7;
    while (end < text.size()) {
      const auto c = static_cast<unsigned char>(text[end]);
      if (c > 127 || kEnds.find(static_cast<char>(c)) != std::string_view::npos) break;
      ++end;
    }
    ListBox1->AddRow(text.substr(at, end - at));
    at = end;
  }
}

void MItemInfoWindow::AddMenuHandlers() {
  AddMenuHandler("EditCopy", [this] { return _EditCopy_Action(); });
}

bool MItemInfoWindow::_EditCopy_Action() {
  SelListBox* list = ListBox1->ForcusCheck   ? &*ListBox1
                     : ListBox2->ForcusCheck ? &*ListBox2
                                             : nullptr;
  if (list && list->ListIndex() >= 0) pf::SetClipboardText(list->Cell(list->ListIndex(), 0));
  return false;
}

void MItemInfoWindow::Event_EnableMenuItems() {
  // Only the front window acts; the floating drop window comes before it while open.
  const int place = myglobal::g_DropWindowCheck[0] ? 1 : 0;
  if (pf::Window::At(place).get() != this) return;
  auto bar = GetMenuBar();
  pf::MenuItem* copy = bar ? bar->Child("EditCopy") : nullptr;
  if (!copy) return;
  if (ListBox1->ForcusCheck) {
    if (Selectable(*ListBox1)) copy->SetEnabled(true);
  } else if (ListBox2->ForcusCheck) {
    if (Selectable(*ListBox2)) copy->SetEnabled(true);
  }
}
