#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/StatusText.h"  // URLALL::MG_ErrorCode

// Link extraction: the absolute URLs of a page's href, frame and src links, appended to the
// caller's list, and the list's finishing (duplicates, same host).
namespace URLALL {

// The state of one extraction. Each import keeps its own, so that two imports running in
// two windows never stop or filter each other.
struct Extraction {
  // True while this extraction scans; clearing it ends its scans early.
  bool g_stop = false;
  // The host of the page being scanned, set by the scanners and read by the same-host tests.
  std::string g_host;
};

// The href links of the page (the src links of a frameset page without href), each resolved
// against pageURL and appended to links; then every "#..." is cut from the whole list and,
// with Pref.Chofuku = 1, the list is finished. Nothing when Pref.HrefCheck = 0. An error is
// written to the error log with its step and the links found so far stay.
void MG_URLlink(std::string_view pageText, std::string_view pageURL, std::string_view cookie,
                std::vector<std::string>& links, Extraction& extraction);

// The src links of the page (images, scripts, frames), appended to links, with Pref.Chofuku = 1
// followed by the finishing of the whole list. Nothing when Pref.SrcCheck = 0.
void MG_linkfile(std::string_view pageText, std::string_view pageURL, std::string_view cookie,
                 std::vector<std::string>& links, Extraction& extraction);

// Each link once (letter case ignored; the first one met is kept, in list order), then, with
// Pref.SameHostCheck = 1, only the links whose host is extraction.g_host.
void MG_linklist(std::vector<std::string>& links, Extraction& extraction);

// Tag normalisers: ASCII-only rewrites that keep every byte where it is, so positions found in
// the result are positions in the page.
std::string MP_RegEX_src(std::string_view text);      // any case of "SRC" -> "src"
std::string MP_RegEX_href(std::string_view text);     // "HREF" -> "href"
std::string MP_RegEX_frame(std::string_view text);    // "FRAME" -> "frame"
std::string MP_RegEX_BR(std::string_view text);       // "<BR>" -> "<br>", "JavaScript:" lowered
std::string MP_RegEX_SingleQ(std::string_view text);  // "'" -> '"'

}  // namespace URLALL
