/*
 * Collects the links of a page into the caller's list. A scanner builds a PageBase from the page's
 * URL, lowers the wanted names in a copy of the text, finds the values and appends what the base
 * resolves them to; the finishing then works on the whole list, earlier entries included. The
 * Extraction carries the page's host from the scanner to the finishing. Its g_stop must be true
 * before the call, since no function here assigns it and a false value ends the frame scan and the
 * host filter at once.
 */
#include "links/URLALL.h"

#include <exception>
#include <unordered_set>

#include "app/LogModule.h"
#include "links/AttributeScan.h"
#include "links/PageBase.h"
#include "links/TagCase.h"
#include "links/YieldSlice.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"

namespace URLALL {

namespace {

using myglobal::Pref;

// Values that resolve to no link are dropped here, so the scanners need no test of their own.
void Append(std::vector<std::string>& links, std::optional<std::string> link) {
  if (link) links.push_back(std::move(*link));
}

// Runs before the finishing, so that "a.html#x" and "a.html#y" become duplicates. A bare "#top"
// resolves to the page's folder plus "#top" and shrinks to the folder.
void CutFragments(std::vector<std::string>& links) {
  for (std::string& link : links)
    if (const size_t hash = link.find('#'); hash != std::string::npos) link.resize(hash);
}

// The same-host filter sits inside MG_linklist, so without Chofuku = 1 it doesn't run from here
// either.
void Finish(std::vector<std::string>& links, Extraction& extraction) {
  if (Pref.Chofuku == 1) MG_linklist(links, extraction);
}

// Hash and equality of links with ASCII letter case ignored, as the duplicate test wants.
struct FoldedHash {
  // Links that FoldedEqual takes as equal must hash alike, or the set could keep both; 'A' (0x41)
  // and 'a' (0x61) both enter as 0x61.
  size_t operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (const char c : s)
      h = (h ^ static_cast<unsigned char>(c | (c >= 'A' && c <= 'Z' ? 0x20 : 0))) *
          1099511628211ull;
    return h;
  }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const { return pf::TextEq(a, b); }
};

bool SkipByte(unsigned char c) {
  switch (c) {
    case '=':
    case ' ':
    case 9:
    case 10:
    case 11:
    case 13:
    case 23:
    case '"':
    case '\'':
    case '>':
    case '<':
    case '(':
    case ')':
      return true;
    default:
      return c > 127;
  }
}

// "=" is skipped ahead of a value but doesn't end one, so "p.cgi?id=3" stays whole; a comma ends a
// value but isn't skipped.
bool StopByte(unsigned char c) {
  return c == ',' || (c != '=' && SkipByte(c));
}

// The src values of a frameset page, cut from the page text itself so that they keep their
// letters and quotes. The next search starts at the value, so a "src" inside it counts too.
void FrameScan(std::string_view page, std::string_view normalised, const links::PageBase& base,
               std::vector<std::string>& links, Extraction& extraction) {
  links::YieldSlice slice;
  // Positions found in normalised are used on page, so both texts must have the same length.
  const size_t end = normalised.size();
  size_t p = 0;
  while (extraction.g_stop) {
    const size_t found = normalised.find("src", p);
    if (found == std::string_view::npos) break;
    p = found + 3;
    while (p < end && SkipByte(static_cast<unsigned char>(normalised[p]))) ++p;
    size_t e = p;
    while (e < end && !StopByte(static_cast<unsigned char>(normalised[e]))) ++e;
    // In the text frame src="a.html" the name is found at 6, p moves from 9 past the equals sign
    // and the quote to 11, and e stops at 17. An empty value resolves to no link.
    const std::string_view value = page.substr(p, e - p);
    Append(links, base.ResolveHref(value));
    slice.Pass();
  }
}

}  // namespace

// Passes no slice, so the copy is rewritten in one go without a yield point, as in the normalisers
// below.
std::string MP_RegEX_src(std::string_view text) {
  std::string out(text);
  links::LowerEvery(out, "src");
  return out;
}

std::string MP_RegEX_href(std::string_view text) {
  std::string out(text);
  links::LowerEvery(out, "href");
  return out;
}

std::string MP_RegEX_frame(std::string_view text) {
  std::string out(text);
  links::LowerEvery(out, "frame");
  return out;
}

std::string MP_RegEX_BR(std::string_view text) {
  std::string out(text);
  links::LowerEvery(out, "<br>");
  links::LowerEvery(out, "javascript:");
  return out;
}

std::string MP_RegEX_SingleQ(std::string_view text) {
  std::string out(text);
  links::DoubleQuotes(out);
  return out;
}

void MG_URLlink(std::string_view pageText, std::string_view pageURL, std::string_view /*cookie*/,
                std::vector<std::string>& links, Extraction& extraction) {
  if (Pref.HrefCheck == 0) return;
  // The step the error-log line names: the base (0), the href scan (1; a frame scan and a
  // page without links report 1 throughout), the fragment cut (3), the finishing (4).
  int step = 0;
  try {
    const links::PageBase base(pageURL);
    // Set before the scan, because the finishing compares link hosts with it.
    extraction.g_host = base.Host();
    step = 1;
    // The normalisers' rewrites, done in place and in blocks so that the loop keeps turning.
    links::YieldSlice slice;
    std::string normalised(pageText);
    links::LowerEvery(normalised, "href", &slice);
    links::LowerEvery(normalised, "frame", &slice);
    links::DoubleQuotes(normalised, &slice);
    // One "href" anywhere in the text decides for the href scan, and frame sources are then not
    // read.
    if (normalised.find("href") != std::string::npos) {
      links::LowerEvery(normalised, "<br>", &slice);
      links::LowerEvery(normalised, "javascript:", &slice);
      const bool whole = links::ScanAttributes(
          normalised, "href", /*withTarget=*/true, extraction, slice,
          [&](const std::string& value) { Append(links, base.ResolveHref(value)); });
      // An incomplete scan leaves the list as it stands, neither cut nor finished.
      if (!whole) return;
      step = 3;
      CutFragments(links);
      step = 4;
      Finish(links, extraction);
      return;
    }
    if (normalised.find("frame") != std::string::npos) {
      // FrameScan finds "src" in lower case only.
      links::LowerEvery(normalised, "src", &slice);
      FrameScan(pageText, normalised, base, links, extraction);
    }
    // A page with neither word also gets here, so entries already in the list are still cut and
    // finished.
    CutFragments(links);
    Finish(links, extraction);
  } catch (const std::exception&) {
    LogModule::MG_ErrorLogPrint("System Error - MG_URLlink URL Extractor ErrorNo." +
                                std::to_string(step));
  }
}

void MG_linkfile(std::string_view pageText, std::string_view pageURL, std::string_view /*cookie*/,
                 std::vector<std::string>& links, Extraction& extraction) {
  if (Pref.SrcCheck == 0) return;
  try {
    const links::PageBase base(pageURL);
    extraction.g_host = base.Host();
    links::YieldSlice slice;
    std::string normalised(pageText);
    links::LowerEvery(normalised, "src", &slice);
    links::LowerEvery(normalised, "<br>", &slice);
    links::LowerEvery(normalised, "javascript:", &slice);
    links::DoubleQuotes(normalised, &slice);
    if (normalised.find("src") != std::string::npos) {
      const bool sameHost = Pref.SameHostCheck == 1;
      const bool whole = links::ScanAttributes(
          normalised, "src", /*withTarget=*/false, extraction, slice,
          [&](const std::string& value) {
            // The host test is made on each value as it is resolved, so it works for absolute
            // links even when Chofuku is not 1 and MG_linklist doesn't run.
            Append(links, base.ResolveSrc(value, sameHost, extraction.g_host));
          });
      if (!whole) return;
    }
    // Fragments aren't cut on this path, so "a.png#x" and "a.png#y" both stay.
    Finish(links, extraction);
  } catch (const std::exception&) {
    LogModule::MG_ErrorLogPrint("System Error - MG_LinkFile URL Extractor");
  }
}

void MG_linklist(std::vector<std::string>& links, Extraction& extraction) {
  pf::CatchAtEnd("MG_linklist", [&] {
    links::YieldSlice slice;
    // Views into the list, so that no link is copied; the first of each is moved on.
    std::unordered_set<std::string_view, FoldedHash, FoldedEqual> seen;
    seen.reserve(links.size());
    std::vector<size_t> first;
    for (size_t i = 0; i < links.size(); ++i) {
      // The views need links unchanged until this loop is done, yields included. insert reports
      // true just for a link not met before.
      if (seen.insert(links[i]).second) first.push_back(i);
      slice.Pass();
    }
    // The views must go before the strings they point into are moved out.
    seen.clear();
    std::vector<std::string> distinct;
    distinct.reserve(first.size());
    for (const size_t i : first) distinct.push_back(std::move(links[i]));
    links = std::move(distinct);
    if (Pref.SameHostCheck != 1) return;
    // The links not yet looked at when the extraction is stopped stay.
    size_t kept = 0;
    size_t j = 0;
    // Survivors close up in place: with hosts a, b, a and g_host a, entry 2 moves to 1 and kept
    // ends at 2. A stop at j = 1 leaves all three.
    for (; j < links.size() && extraction.g_stop; ++j) {
      if (pf::TextEq(links::LinkHost(links[j]), extraction.g_host)) {
        // Equal positions are skipped, since moving a string onto itself may lose its text.
        if (kept != j) links[kept] = std::move(links[j]);
        ++kept;
      }
      slice.Pass();
    }
    for (; j < links.size(); ++j, ++kept)
      if (kept != j) links[kept] = std::move(links[j]);
    links.resize(kept);
  });
}

}  // namespace URLALL
