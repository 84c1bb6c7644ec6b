#include "http/HTMLTAGmodule.h"

#include "platform/text/Bytes.h"

namespace HTMLTAGmodule {

namespace {

size_t FindCaseless(std::string_view text, std::string_view needle, size_t from) {
  int64_t at = pf::InStr(static_cast<int64_t>(from) + 1, text, needle);
  return at == 0 ? std::string_view::npos : static_cast<size_t>(at - 1);
}

// Byte-wise form of the lazy replace-all "open.*?close.*?>" (or "open.*?close" when
// `thenGt` is false) with nothing put in place: each match runs from `open` to the first
// `close` after it (and the first ">" after that).
std::string RemoveSpans(std::string_view text, std::string_view open, std::string_view close,
                        bool thenGt) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t start = FindCaseless(text, open, i);
    if (start == std::string_view::npos) break;
    size_t end = FindCaseless(text, close, start + open.size());
    if (end != std::string_view::npos) end += close.size();
    if (end != std::string_view::npos && thenGt) {
      end = text.find('>', end);
      if (end != std::string_view::npos) ++end;
    }
    // No match here means none at any later start either: the rest stays.
    if (end == std::string_view::npos) break;
    out.append(text.substr(i, start - i));
    i = end;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace

std::string MG_HTMLtoTEXT2(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  for (char c : html)
    if (c != '\n' && c != '\r' && c != '\t') text += c;
  text = RemoveSpans(text, "<head", "</head", true);
  text = RemoveSpans(text, "<script", "</script", true);
  text = RemoveSpans(text, "<!--", "-->", false);
  text = RemoveSpans(text, "<", ">", false);
  text = pf::ReplaceAllB(text, " ", "");
  return pf::ReplaceAllB(text, "\xE3\x80\x80", "");
}

}  // namespace HTMLTAGmodule
