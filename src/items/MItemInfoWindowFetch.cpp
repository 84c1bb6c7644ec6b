// The two fetches of tab 設定3: the cookie group collects the cookies a page sets and hands
// its forms to a form window; the form group finds a page's forms and follows what a sent
// form answers. Both are set up from the controls as they stand. The answer's page source can
// go on to a new scrap window ("HTMLソース解析").

#include "app/ScrapWindowBase.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemMerge.h"
#include "items/FormText.h"
#include "items/FormWindow.h"
#include "items/MItemInfoWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Bytes.h"

namespace {

// A field can hold the mixed mark instead of a usable value, so StartFetch tests for it before
// taking a text over.
bool Mixed(const std::string& text) {
  return pf::TextEq(text, ItemMerge::kMixed);
}

}  // namespace

// Both groups come through here, and they differ in socket, wheel and formGroup. The order
// matters: the reset comes first because it would wipe the settings made below, and the start
// comes last.
void MItemInfoWindow::StartFetch(CookieSocket& s, pf::ProgressWheel& wheel, const std::string& url,
                                 const std::string& formText, bool getFlag, bool formGroup) {
  std::string proxyHost;
  int proxyPort = 0;
  ProxyFromField(proxyHost, proxyPort);
  // A fresh socket every time: no flags, cookies or form data left from a fetch before.
  s.MP_Initialize();
  // Both fetches read the cookie list, so rows the cookie group collected also go out with the
  // form group's requests.
  for (int r = 0; r < ListBox2->ListCount(); ++r) {
    const std::string cookie = ListBox2->Cell(r, 0);
    if (!cookie.empty() && !Mixed(cookie)) s.SetCookie.push_back(cookie);
  }
  const std::string agent = EditField3->Text();
  // With an empty or mixed field, the socket keeps the agent that the reset left.
  if (!agent.empty() && !Mixed(agent)) s.UserAgent = agent;
  const std::string id = allEditfield1->Text();
  const std::string pass = allEditfield2->Text();
  // The password decides: an ID with an empty password sets no login, while a password with an
  // empty ID does.
  if (!pass.empty() && !Mixed(pass) && !Mixed(id)) {
    s.AuthorizationID = id;
    s.AuthorizationPass = pass;
    s.AuthorizationOption = PopupMenu13->ListIndex();
  }
  if (CheckBox8->Value()) s.RedirectKinsi = 1;
  // Form data marks the request as a sent form in the form group alone; the cookie group passes
  // its text without this flag.
  if (formGroup && !formText.empty()) s.FormURLCheck = true;
  s.GETCheck = getFlag;
  const prefa& pref = myglobal::Pref;
  s.CustomHeaderCheck = pref.CustomHeaderCheck == 1;
  for (size_t k = 0; k < 8; ++k) {
    s.CustomHeaderUse[k] = pref.CustomHeaderUse[k] == 1;
    s.CustomHeader[k] = pref.CustomHeader[k];
  }
  s.FormSendText = formText;
  wheel.SetVisible(true);
  // The referer is worked out for the address being fetched, which need not be the sheet's own
  // URL.
  s.MP_DownloadStart(url, proxyHost, proxyPort, MP_RefererSet(url));
}

void MItemInfoWindow::MP_GetCookie(const std::string& url, const std::string& formText,
                                   bool getFlag) {
  // The field is checked even when a url is passed in, so a call with its own url also stops here
  // while the field is empty.
  if (EditField5->Text().empty()) {
    pf::MsgBox("クッキー取得先URLを入力してください");
    return;
  }
  if (url.empty())
    StartFetch(*cookies_, *ChasingArrows1, EditField5->Text(), "", false, false);
  else
    StartFetch(*cookies_, *ChasingArrows1, url, formText, getFlag, false);
}

void MItemInfoWindow::MP_GetForm(const std::string& url, const std::string& formText,
                                 bool getFlag) {
  if (allEditfield8->Text().empty()) {
    pf::MsgBox("フォーム取得先URLを入力してください");
    return;
  }
  if (url.empty())
    StartFetch(*forms_, *ChasingArrows3, allEditfield8->Text(), "", false, true);
  else
    StartFetch(*forms_, *ChasingArrows3, url, formText, getFlag, true);
}

void MItemInfoWindow::PushButton4_Action(pf::PushButton&) {
  MP_GetCookie("", "", false);
}

void MItemInfoWindow::PushButton7_Action(pf::PushButton&) {
  // The button stays off until ListBox1_Change sees a selected row again.
  PushButton8->SetEnabled(false);
  MP_GetForm("", "", false);
}

// Splits at CRLF and appends to the rows already listed, without dropping duplicates. For
// "a=1\r\nb=2\r\n" it cuts at 3 and 8, adds two rows, then finds an empty rest at 10 and adds
// nothing.
void MItemInfoWindow::CookieSocket1_GetCookie(CookieSocket&, const std::string& cookies) {
  size_t at = 0;
  while (at <= cookies.size()) {
    size_t end = cookies.find("\r\n", at);
    if (end == std::string::npos) end = cookies.size();
    if (end > at) ListBox2->AddRow(cookies.substr(at, end - at));
    at = end + 2;
  }
}

// CookieSocket1_GetCookie leaves the wheel turning, so this handler, the one for Error and the one
// for the forms each have to hide it.
void MItemInfoWindow::CookieSocket1_DownloadError(CookieSocket&, int, const std::string&) {
  ChasingArrows1->SetVisible(false);
}

void MItemInfoWindow::CookieSocket1_Error(CookieSocket&) {
  ChasingArrows1->SetVisible(false);
}

void MItemInfoWindow::CookieSocket1_HTMLform(CookieSocket&, const std::string& forms) {
  ChasingArrows1->SetVisible(false);
  HandOverForms(FormText::Normalise(forms), EditField5->Text(), false);
}

void MItemInfoWindow::CookieSocket2_HTMLform(CookieSocket&, const std::string& forms) {
  ChasingArrows3->SetVisible(false);
  HandOverForms(FormText::Normalise(FormText::RemoveComments(forms)), allEditfield8->Text(), true);
}

void MItemInfoWindow::CookieSocket2_FormRedirect(CookieSocket&, const std::string& text,
                                                 bool isRedirect) {
  ChasingArrows3->SetVisible(false);
  if (isRedirect) {
    ListBox1->DeleteAllRows();
    ListBox1->AddRow(text);
    return;
  }
  // The body starts after the blank line. In "HTTP/1.1 200 OK\r\n\r\n<html>" the match is at 15,
  // so the source is taken from 19; without a blank line it is empty.
  const size_t body = text.find("\r\n\r\n");
  p_FormRedirectHTML = body == std::string::npos ? std::string() : text.substr(body + 4);
  BevelButton2->SetEnabled(true);
  ListBox1->DeleteAllRows();
  MP_URLFormListup(text);
}

void MItemInfoWindow::CookieSocket2_Error(CookieSocket&) {
  ChasingArrows3->SetVisible(false);
}

void MItemInfoWindow::CookieSocket2_DownloadError(CookieSocket&, int, const std::string&) {
  ChasingArrows3->SetVisible(false);
}

// Opens no window, and shows no message, unless the text yields a non-empty action and a method of
// post or get.
void MItemInfoWindow::HandOverForms(const std::string& forms, const std::string& page,
                                    bool formGroup) {
  if (FormText::MP_HTMLsep(forms, "action=").empty()) return;
  const std::string method = FormText::MP_HTMLsep(forms, "method=");
  if (!pf::TextEq(method, "post") && !pf::TextEq(method, "get")) return;
  auto window = pf::NewWindow<FormWindow>();
  window->p_MItemInfoWindow = std::dynamic_pointer_cast<MItemInfoWindow>(shared_from_this());
  window->p_SendAddress = page;
  if (formGroup) window->p_RedirectForm = true;
  // The fields above are set first, so the window already knows its sheet and page when the forms
  // arrive.
  window->MP_InSoce(forms);
}

void MItemInfoWindow::BevelButton2_Open(pf::BevelButton& button) {
  // Row 0 names a window this system does not have: choosing it does nothing.
  button.AddRow("抽出ウインドウに出力");
  // This is row 1, the value that BevelButton2_Action tests; the order of the two rows must not
  // change without it.
  button.AddRow("スクラップウインドウに出力");
}

void MItemInfoWindow::BevelButton2_Action(pf::BevelButton& button) {
  if (button.MenuValue() != 1) return;
  // A new scrap window every time, on its editor page with the latest page source.
  if (pf::Ref<ScrapWindowBase> w = myglobal::MG_NewScrapWindow())
    w->MP_EditorPageWith(p_FormRedirectHTML);
}
