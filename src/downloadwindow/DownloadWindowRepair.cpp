// Taking the next item, repairing its scheme, and translating a URL.
#include <string>

#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/QueueHooks.h"
#include "downloadwindow/SchemeRepair.h"
#include "http/Url.h"

bool DownloadWindow::MP_URLhokan() {
  if (EditField1->Text().empty()) {
    ItemStore::RemoveRecord(*p_ListInfo, p_StageIndex);
    if (ListBox1->ListCount() == 0) return false;
    const std::string shown = ListBox1->Cell(0, 0);
    const std::string key = ListBox1->Cell(0, 1);
    // The row shows the URL without its password; the record holds it whole.
    const std::string stored = p_ListInfo->Lookup(ItemStore::Key(key, 0), std::string());
    EditField1->SetText(!stored.empty() && http::RemoveUserInfo(stored) == shown ? stored : shown);
    p_StageIndex = key;
    ListBox1->RemoveRow(0);
  }
  EditField1->SetText(RepairScheme(EditField1->Text()));
  return true;
}

std::string DownloadWindow::MP_URLhenkan(const std::string& url, std::string& fileName,
                                         std::string& referer) {
  return MP_URLhenkan(url, fileName, referer, nullptr);
}

std::string DownloadWindow::MP_URLhenkan(const std::string& url, std::string& fileName,
                                         std::string& referer, bool* fetchStarted) {
  if (fetchStarted) *fetchStarted = false;
  const QueueHooks::Translator& translator = QueueHooks::CurrentTranslator();
  ChasingArrows1->SetVisible(true);
  // The loaded URL-translation scripts, unless a test puts its own translator in.
  QueueHooks::Translation t = translator ? translator(*this, url, fileName, referer)
                                         : MP_ScriptTranslation(url, fileName, referer);
  if (ChasingArrows1.Exists() && !t.fetchStarted) ChasingArrows1->SetVisible(false);
  if (fetchStarted) *fetchStarted = t.fetchStarted;
  return t.fetchStarted ? std::string() : t.result;
}
