/*
 * Runs stages of the URL-translation scripts and carries settings between the caller's variables
 * and a ScriptClass context. In both runners the context is filled first, reached by the script
 * through host.Context during Run, and read back into the reference parameters afterwards.
 * MG_ScriptURLTranslation goes down the table with stage 1 until a script claims the URL; the
 * script name and split number it gives out have the form in which MG_ScriptGetSource takes them
 * to find a row and a later stage.
 */
#include "scripts/URLTranslationRunners.h"

#include <memory>

#include "app/LogModule.h"
#include "app/LogWindowBase.h"
#include "http/HeaderField.h"
#include "http/Url.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"
#include "scripts/ScriptClass.h"
#include "scripts/ScriptStage.h"
#include "scripts/URLTranslationScript.h"

namespace myglobal {

namespace {

void CopyCookiesIn(const std::vector<std::string>& windowCookies, ScriptClass& context) {
  for (const std::string& entry : windowCookies)
    if (!entry.empty()) context.S_WindowCookie->items.emplace_back(entry);
}

std::vector<std::string> CookiesOut(const ScriptClass& context) {
  std::vector<std::string> out;
  // A context without a cookie list counts as one with no cookies.
  if (!context.S_WindowCookie) return out;
  for (std::string& entry : context.S_WindowCookie->Strings())
    if (!entry.empty()) out.push_back(std::move(entry));
  return out;
}

// Passes on the script's choice for split downloads: 1 and 2 each call one window method, other
// values do nothing, and neither does a run without a window.
void ApplySplitChoice(const ScriptClass& context, TranslationWindow* window) {
  if (!window) return;
  if (context.S_SplitDownload == 1) window->MP_SplitOverOneConnection();
  if (context.S_SplitDownload == 2) window->MP_TickSplitBox();
}

}  // namespace

std::string MG_ScriptURLTranslation(const std::string& url, bool& sourceGetCheck,
                                    std::string& fileName, std::string& scriptName,
                                    int32_t& splitNo, std::string& container, bool& headerCheck,
                                    std::string& formText, TranslationWindow* window,
                                    std::string& referer, std::vector<std::string>& windowCookies,
                                    std::string& comment) {
  std::string text = url;
  // Each row's context lives until the next row replaces it; the last one gives the outputs.
  std::unique_ptr<ScriptClass> context;
  for (const std::vector<std::string>& row : Pref.ScriptURLTranslation) {
    URLTranslationScript host;
    // A fresh context with its own copy of the cookies for this row, so nothing that a declining
    // script sets reaches the next one.
    context = std::make_unique<ScriptClass>();
    context->S_OriginalURL = url;
    CopyCookiesIn(windowCookies, *context);
    host.Context = context.get();
    const std::string& stage = ScriptStage::Column(row, 1);
    // A row without a first stage is skipped, but its new context stays in place; if it is the
    // last row, the outputs below come from that untouched context.
    if (stage.empty()) continue;
    host.Source = stage;
    host.Run();
    text = host.outS;
    if (context->S_ScriptCheck) {
      scriptName = row.empty() ? std::string() : row[0];
      // A script may claim the URL and print nothing: that is logged without the URL's user info,
      // the search still ends, and the result is "".
      if (text.empty())
        LogModule::MG_ErrorLogPrint("URL Translation Error - " + http::RemoveUserInfo(url));
      else
        Pref.DebugHTTPLog = context->S_DebugHTTPLog;
      break;
    }
    // The script did not claim the URL, so its printed text is thrown away.
    text = url;
  }
  // No script loaded: the URL is its own translation and nothing else changes.
  if (!context) return text;
  std::vector<std::string> cookies = CookiesOut(*context);
  // An empty list leaves the caller's cookies alone, unlike in MG_ScriptGetSource, which replaces
  // them in any case.
  if (!cookies.empty()) windowCookies = std::move(cookies);
  if (window) window->MP_CookieReload();
  // From here the caller's values are overwritten even when no script claimed the URL; only the
  // script name keeps its old value then.
  sourceGetCheck = context->S_SourceGetCheck;
  fileName = context->S_DownloadFileName;
  splitNo = context->S_SplitNo;
  container = context->S_Container;
  headerCheck = context->S_HeaderCheck;
  formText = context->S_FormText;
  referer = http::RefererValue(context->S_Referer);
  comment = context->S_Comment;
  // This changes the shared preference, not a value of this download; zero or less keeps the
  // current interval.
  if (context->S_DownloadInterval > 0) Pref.DownloadInterval = context->S_DownloadInterval;
  ApplySplitChoice(*context, window);
  return text;
}

std::string MG_ScriptGetSource(const std::string& source, const std::string& sourceURL,
                               std::string& fileName, const std::string& scriptName,
                               bool& sourceGetCheck, int32_t& splitNo,
                               const std::string& originalURL, std::string& container,
                               const std::string& redirectURL, bool& headerCheck,
                               std::string& formText, std::vector<std::string>& windowCookies,
                               std::string& cookie, std::string& referer, TranslationWindow* window,
                               std::string& comment) {
  // The caller's variables are assigned only after the loop, so an exception from the column
  // lookup or the run leaves them as they were.
  try {
    URLTranslationScript host;
    ScriptClass context;
    context.S_SourceURL = sourceURL;
    context.S_SourceRedirectURL = redirectURL;
    context.S_OriginalURL = originalURL;
    // Container, header check, cookie, referer and comment go in with the caller's values and are
    // read back below, so a stage that leaves them alone does not reset them. Split number, source
    // check and form text are not handed in; they come back as the context holds them.
    context.S_Container = container;
    context.S_HeaderCheck = headerCheck;
    context.S_Source = pf::ScriptValue(source, pf::TextEncoding::UTF8);
    context.S_Cookie = cookie;
    context.S_Referer = referer;
    context.S_Comment = comment;
    CopyCookiesIn(windowCookies, context);
    host.Context = &context;
    std::string text = sourceURL;
    for (const std::vector<std::string>& row : Pref.ScriptURLTranslation) {
      if (row.empty() || !pf::TextEq(row[0], scriptName)) continue;
      host.inURL = text;
      // A splitNo below 0 or above 10 throws here once the script's row is found, which ends in
      // the message box and an empty result. A stage the row merely lacks gives "" and is skipped,
      // so the text stays sourceURL.
      const std::string& stage = ScriptStage::Column(row, splitNo);
      if (!stage.empty()) {
        host.Source = stage;
        host.Run();
        text = host.outS;
      }
      if (context.S_DebugSource) {
        // The debug page is wanted here even when the log window is closed: it opens.
        if (pf::Ref<LogWindowBase> log = LogWindowBase::Shared())
          log->MP_print("---DebugSource---------------------------------------\r" + scriptName +
                        "\rURL: " + http::RemoveUserInfo(sourceURL) + "\r" + source);
      }
      break;
    }
    if (!context.S_DownloadFileName.empty()) fileName = context.S_DownloadFileName;
    sourceGetCheck = context.S_SourceGetCheck;
    // The stage number just used is replaced by the one the context holds after the run.
    splitNo = context.S_SplitNo;
    container = context.S_Container;
    headerCheck = context.S_HeaderCheck;
    formText = context.S_FormText;
    cookie = context.S_Cookie;
    referer = http::RefererValue(context.S_Referer);
    comment = context.S_Comment;
    windowCookies = CookiesOut(context);
    ApplySplitChoice(context, window);
    return text;
  } catch (const std::exception&) {
    pf::MsgBox("Error <MG_ScriptGetSource>");
    return {};
  }
}

}  // namespace myglobal
