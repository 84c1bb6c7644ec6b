#pragma once

#include <string>
#include <vector>

#include "platform/core/Variant.h"

// The address of the page in the front window of the browser Pref.DefaultBrowser (0 Safari to
// 8 Firefox). Each reader runs the browser's own scripting; Linux browsers offer none, so
// every reader gives the empty text, which its callers take as "no address".
namespace myglobal {

// The chosen reader's answer, run with one parameter (the empty text) and passed through
// MG_textcon; "" for a value outside 0 to 8, without running a reader.
std::string MG_BrowserDownloadURL();
// Opens `url` in the browser Pref.DefaultBrowser names when it is installed; the browsers
// Linux lacks (Safari, Internet Explorer, Camino, OmniWeb, iCab), and any not installed, give
// way to the system's default (xdg-open). False when nothing could open it.
bool MG_ShowURLInBrowser(const std::string& url);

}  // namespace myglobal

using ScriptParameters = std::vector<pf::Variant>;

std::string GetUrlSafari(const ScriptParameters& parameters);
std::string GetUrlIE(const ScriptParameters& parameters);
std::string GetUrlCamino(const ScriptParameters& parameters);
std::string GetUrlMozilla(const ScriptParameters& parameters);
std::string GetUrlOmniWeb(const ScriptParameters& parameters);
std::string GetUrliCab(const ScriptParameters& parameters);
std::string GetUrlOpera(const ScriptParameters& parameters);
std::string GetUrlNC(const ScriptParameters& parameters);
std::string GetUrlFireFox(const ScriptParameters& parameters);
// Makes this application the active one; the window manager decides on Linux, so it asks
// nothing of it.
void Quorvinactv(const ScriptParameters& parameters);
