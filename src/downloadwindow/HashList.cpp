/*
 * Turns the text of a checksum list into name and hash pairs. Recognise judges the kind by the
 * first line and picks out the entries' text and the separator; Entries takes those two, with
 * hashFirst to be set for a digest-first list, and cuts each line into two fields. No state is
 * kept between calls.
 */
#include "downloadwindow/HashList.h"

#include "platform/text/Bytes.h"

namespace HashList {
namespace {

// Line 1 and where line 2 begins (CR, LF or CR LF end a line).
std::string_view Line(std::string_view text, size_t from, size_t* next) {
  const size_t end = text.find_first_of("\r\n", from);
  if (end == std::string_view::npos) {
    *next = text.size();
    return text.substr(from);
  }
  *next = end + 1;
  // CR LF is one end: in "NAME\r\nx" the end is at 4 and the next line starts at 6, with no empty
  // line between.
  if (text[end] == '\r' && *next < text.size() && text[*next] == '\n') ++*next;
  return text.substr(from, end - from);
}

// An MD5 digest as md5sum writes it: 32 hexadecimal digits. A URL of 32 bytes is not one.
bool IsMd5Digest(std::string_view word) {
  return word.size() == 32 &&
         word.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// Two spaces are tried first, since such a text also contains a single one, and cutting "hash
// name" at one space would leave field 2 empty.
std::string SeparatorOf(std::string_view text) {
  if (text.find("  ") != std::string_view::npos) return "  ";
  if (text.find(' ') != std::string_view::npos) return " ";
  return "";
}

// n counts from 1; a field the line lacks comes back empty.
std::string Field(std::string_view line, std::string_view separator, int n) {
  size_t from = 0;
  for (int i = 1; i < n; ++i) {
    const size_t at = line.find(separator, from);
    if (at == std::string_view::npos) return {};
    from = at + separator.size();
  }
  const size_t at = line.find(separator, from);
  return std::string(
      line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
}

}  // namespace

Recognised Recognise(std::string_view fileText) {
  Recognised r;
  size_t next = 0;
  const std::string_view line1 = Line(fileText, 0, &next);
  if (line1.size() >= 4 && pf::TextEq(line1.substr(0, 4), "NAME")) {
    r.kind = Kind::NameFirst;
    size_t third = 0;
    const std::string_view line2 = Line(fileText, next, &third);
    r.separator = SeparatorOf(line2);
    r.listText = std::string(fileText.substr(third));
    return r;
  }
  if (IsMd5Digest(line1.substr(0, line1.find(' ')))) {
    r.kind = Kind::DigestFirst;
    r.listText = std::string(fileText);
    r.separator = SeparatorOf(fileText);
  }
  return r;
}

std::vector<Entry> Entries(std::string_view listText, std::string_view separator, bool hashFirst) {
  std::vector<Entry> entries;
  if (separator.empty()) return entries;
  std::string text(listText.substr(0, listText.find("----------")));
  text = pf::ReplaceAllB(text, "\r\n", "\r");
  const char end = text.find('\n') != std::string::npos ? '\n' : '\r';
  size_t from = 0;
  while (true) {
    const size_t at = text.find(end, from);
    const std::string_view line = std::string_view(text).substr(
        from, at == std::string::npos ? std::string::npos : at - from);
    const std::string first = Field(line, separator, 1), second = Field(line, separator, 2);
    entries.push_back(hashFirst ? Entry{second, first} : Entry{first, second});
    // The piece is stored before this test, so even an empty text gives one entry, with both parts
    // empty.
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return entries;
}

std::string LastField(std::string_view url) {
  const size_t slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

}  // namespace HashList
