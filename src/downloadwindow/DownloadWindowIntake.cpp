// URL intake: a URLBatchText becomes items of the window's queue.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/BrowserURL.h"
#include "app/IntakeRefusals.h"
#include "app/TextConversion.h"
#include "app/URLBatch.h"
#include "app/UrlLength.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/QueueBound.h"
#include "downloadwindow/QueueHooks.h"
#include "http/Url.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/core/Clock.h"
#include "platform/core/PausePoint.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Desktop.h"

namespace {

// The CR-separated parts of a translation's result, cut once: linear in its length.
std::vector<std::string_view> Lines(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (true) {
    const size_t at = separator.empty() ? std::string_view::npos : text.find(separator, from);
    if (at == std::string_view::npos) {
      lines.push_back(text.substr(from));
      return lines;
    }
    lines.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
}

// Blanks at both ends go, then every NUL, LF and CR.
std::string CleanLine(std::string_view line) {
  std::string out;
  for (char c : pf::Trim(line)) {
    if (c != '\0' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

bool Begins(std::string_view s, std::string_view prefix) {
  return pf::StartsWithText(s, prefix);
}

// The text handed to a translation at intake; nullopt for a line that is used unchanged.
std::optional<std::string> TranslationInput(const std::string& line) {
  if (Begins(line, "http:") || Begins(line, "https:")) return line;
  const size_t first = line.find("://");
  if (first == std::string::npos) return std::nullopt;
  const size_t rest = first + 3;
  const size_t second = line.find("://", rest);
  return "http://" +
         line.substr(rest, second == std::string::npos ? std::string::npos : second - rest);
}

// A line that was not expanded: http, https, ftp and "ttp" (with its "h" put back).
std::string AcceptedPlain(const std::string& line) {
  if (Begins(line, "http:") || Begins(line, "https:") || Begins(line, "ftp:")) return line;
  if (Begins(line, "ttp:")) return "h" + line;
  return "";
}

// An element of an expansion: http, https, ftp and "ttp".
std::string AcceptedExpanded(const std::string& element) {
  return AcceptedPlain(element);
}

constexpr std::string_view kIntakeName = "MP_ReadDownloadList";

std::string Part(const std::vector<std::string_view>& parts, size_t k) {
  return k < parts.size() ? std::string(parts[k]) : std::string();
}

}  // namespace

void DownloadWindow::MP_ReadDownloadList(const std::string& text, const std::string& referer,
                                         bool translateNow) {
  // Behind the items of a list being read, in the order they come; what it cannot queue is
  // told as it would have been told now, a sender's refusals never in a box.
  bool held = false;
  static uint64_t batches = 0;
  const std::string id =
      std::to_string(static_cast<int64_t>(pf::Microseconds())) + "." + std::to_string(++batches);
  if (!p_Intake.Pass(
          text, WindowIntake::Current(), kIntakeName,
          [this, text, referer, translateNow, id] {
            p_BatchRead = id;
            MP_ReadDownloadList(text, referer, translateNow);
          },
          &held)) {
    // Taken all the same: a kill before the list is in loses none of it.
    if (held)
      MP_ListArrivalsRecorded(
          {{ListEndJournal::Arrival::Kind::Batch, text, referer, translateNow, id}});
    return;
  }
  // What the batch queued is on disk, once for the whole batch, before its sender is let go.
  struct Recorded {
    DownloadWindow& window;
    const double from;
    const std::string held;  // the held batch this is: its items end its wait
    ~Recorded() {
      if (window.p_BatchDepth == 0) window.MP_ListArrived(from, held);
    }
  } recorded{*this, LabelCount, std::exchange(p_BatchRead, {})};
  std::string batchReferer = referer;
  const prefa& pref = myglobal::Pref;
  // Without translation scripts the lines keep the scheme filter of the untranslated path.
  const bool scripts =
      QueueHooks::CurrentTranslator() != nullptr || !pref.ScriptURLTranslation.empty();
  const bool translate =
      pref.URLTranslation == 1 && (pref.URLTranslationTiming == 0 || translateNow) && scripts;
  // While a batch is read the background request waits for its URL.
  struct Reading {
    int32_t& depth;
    explicit Reading(int32_t& d) : depth(d) { ++depth; }
    ~Reading() { --depth; }
  } reading(p_BatchDepth);
  // What the batch cannot queue is told in one box once it is read.
  myglobal::IntakeRefusals refusals;
  // A batch that would take every queue together past the bound is refused whole.
  if (!QueueBound::Admit(text, !translate, kIntakeName)) return;
  // A page fetch started here may bring its items later.
  bool fetching = false;
  // Lines end as the program that handed the text over ends them: LF, CR LF or CR.
  for (const std::string& raw : URLBatch::Lines(text)) {
    // Background mode closes the window at its first URL; the rest of the batch has no
    // window to go to.
    if (!ListBox1.Exists()) return;
    const std::string line = CleanLine(myglobal::MG_textcon(raw));
    // One over-long URL is refused; the rest of the batch goes on.
    if (myglobal::MG_UrlTooLong(line, kIntakeName)) continue;
    std::string fileNames;
    if (translate) {
      if (line.empty()) continue;
      const std::optional<std::string> input = TranslationInput(line);
      bool fetched = false;
      const std::string result =
          input ? MP_URLhenkan(*input, fileNames, batchReferer, &fetched) : line;
      fetching = fetching || fetched;
      const std::vector<std::string_view> urls = Lines(result, "\r");
      if (urls.size() < 2) {
        MP_AddDownloadItem(result, batchReferer, fileNames, "", "");
      } else {
        const std::vector<std::string_view> names = Lines(fileNames, "\r");
        for (size_t k = 0; k < urls.size() && ListBox1.Exists(); ++k) {
          MP_AddDownloadItem(std::string(urls[k]), batchReferer, Part(names, k), "", "");
        }
      }
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> expanded;
    std::string plain = line;
    if (const auto& expander = QueueHooks::CurrentSequenceExpander()) {
      plain = expander(line, expanded, 0);
    }
    if (plain.empty()) {
      bool refused = false;
      for (const std::string& element : expanded) {
        if (!ListBox1.Exists()) return;
        const std::string url = element.empty() ? "" : AcceptedExpanded(element);
        refused = refused || (url.empty() && !element.empty());
        if (!url.empty() && !myglobal::MG_UrlTooLong(url, kIntakeName))
          MP_AddDownloadItem(url, batchReferer, "", "", "");
      }
      // A pattern whose URLs no queue takes is told once, not once a URL.
      if (refused) myglobal::IntakeRefusals::NotAUrl(line, kIntakeName);
      continue;
    }
    const std::string url = AcceptedPlain(plain);
    if (url.empty())
      myglobal::IntakeRefusals::NotAUrl(plain, kIntakeName);
    else
      MP_AddDownloadItem(url, batchReferer, "", "", "");
  }
  // The count is shown once for the batch, not once an item.
  if (ListBox1.Exists()) MP_TotalCountInfo(true);
  // Armed only with something to start: a window that the batch left with nothing queued is
  // not started to fail. One whose restored queue waits is, as it always was.
  if (pref.AutoDL == 1 && ListBox1.Exists() &&
      (ListBox1->ListCount() > 0 || !EditField1->Text().empty() || fetching)) {
    AutoDownloadTimer->SetPeriod(5000);
    AutoDownloadTimer->SetMode(pf::Timer::kSingle);
  }
}

void DownloadWindow::MP_AddDownloadItem(const std::string& url, const std::string& referer,
                                        const std::string& fileName, const std::string& cookies,
                                        const std::string& comment) {
  if (MP_AfterListRead([this, url, referer, fileName, cookies, comment] {
        MP_AddDownloadItem(url, referer, fileName, cookies, comment);
      }))
    return;
  pf::CatchAtEnd("MP_AddDownloadItem", [&] {
    std::string u;
    if (!url.empty()) {
      for (char c : url) {
        if (c != '\n' && c != '\r') u.push_back(c);
      }
      u = myglobal::MG_textcon(u);
      // A restored list keeps its old keys while the counter starts again: a key that is
      // taken is passed over, so no two items ever share a record.
      std::string key;
      do {
        LabelCount += 1;
        key = pf::Str(static_cast<int64_t>(LabelCount));
      } while (p_ListInfo->HasKey(ItemStore::Key(key, 0)) ||
               p_ListInfo->HasKey(ItemStore::Key(key, 3)));
      if (!EditField1->Text().empty()) {
        // The list shows the URL without its password; the record keeps it whole.
        ListBox1->AddRow(std::vector<std::string>{http::RemoveUserInfo(u), key});
      } else {
        EditField1->SetText(u);
        p_StageIndex = key;
      }
      p_ListInfo->Value(ItemStore::Key(key, 0), u);
      p_ListInfo->Value(ItemStore::Key(key, 3), key);
      p_ListInfo->Value(ItemStore::Key(key, 4), std::string("0"));
      if (!referer.empty()) p_ListInfo->Value(ItemStore::Key(key, 7), referer);
      if (!fileName.empty()) p_ListInfo->Value(ItemStore::Key(key, 20), fileName);
      if (!cookies.empty()) p_ListInfo->Value(ItemStore::Key(key, 15), cookies);
      if (!comment.empty()) p_ListInfo->Value(ItemStore::Key(key, 24), comment);
      pf::PausePoint("queued");
    }
    if (p_BatchDepth == 0) MP_TotalCountInfo(true);
    if (p_BackgroundMode && !u.empty()) {
      myglobal::MG_ShowURLInBrowser(u);
      p_BackgroundMode = false;
      ListBox1->DeleteAllRows();
      BackgroundTimer->SetMode(pf::Timer::kOff);
      MP_Stop();
      CloseOnItsOwn();
    }
  });
}
