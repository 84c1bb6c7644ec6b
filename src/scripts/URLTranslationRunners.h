#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scripts/TranslationWindow.h"

// The two runners of URL-translation scripts: the first stage on a queued URL, and a later
// stage on a page fetched for it. Each run has its own host and ScriptClass.
namespace myglobal {

// Offers `url` to stage 1 of every script in table order until one sets S_ScriptCheck; its
// printed text is the result (`url` when none claims it). The outputs come from the last
// context handled; `scriptName` changes only when a script claims the URL. `windowCookies`
// is replaced only when the script leaves entries in S_WindowCookie.
std::string MG_ScriptURLTranslation(const std::string& url, bool& sourceGetCheck,
                                    std::string& fileName, std::string& scriptName,
                                    int32_t& splitNo, std::string& container, bool& headerCheck,
                                    std::string& formText, TranslationWindow* window,
                                    std::string& referer, std::vector<std::string>& windowCookies,
                                    std::string& comment);

// Runs stage `splitNo` of the script named `scriptName` (letter case ignored, first row
// wins) on the fetched page `source`. The result is the printed text, `sourceURL` when no
// stage runs, "" after a failure (shown as "Error <MG_ScriptGetSource>"). Stage 0 is the
// table's name column and never runs. `fileName` changes only when the stage names a file.
std::string MG_ScriptGetSource(const std::string& source, const std::string& sourceURL,
                               std::string& fileName, const std::string& scriptName,
                               bool& sourceGetCheck, int32_t& splitNo,
                               const std::string& originalURL, std::string& container,
                               const std::string& redirectURL, bool& headerCheck,
                               std::string& formText, std::vector<std::string>& windowCookies,
                               std::string& cookie, std::string& referer, TranslationWindow* window,
                               std::string& comment);

}  // namespace myglobal
