/*
 * Turns a window's state and queue into the text of a list file and back. Going out, ItemLine
 * joins a record's escaped fields into one line and Text puts the lines in their fixed order.
 * Coming in, Parse cuts the text into lines by position, and Fields splits an item line and undoes
 * the escapes. Both directions share the field mark and the line positions, so a change on one
 * side needs its match on the other.
 */
#include "downloadwindow/SavedWindowList.h"

#include <cstring>
#include <limits>

namespace {

// The length is given because the mark starts with a NUL, where a plain C string would end.
constexpr std::string_view kFieldEnd{"\0\1", 2};

void AddLine(std::string& out, std::string_view line) {
  out.append(line);
  out.push_back('\n');
}

}  // namespace

std::string SavedWindowList::Escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\r':
        out.append("\0\3", 2);
        break;
      case '\n':
        out.append("\0\4", 2);
        break;
      // Escaping NUL itself keeps the field mark out of values: a value 00 01 is written 00 05 01.
      case '\0':
        out.append("\0\5", 2);
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string SavedWindowList::Unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A NUL that starts none of the three pairs, or is the last byte, stays as it stands.
    if (value[i] == '\0' && i + 1 < value.size()) {
      const char next = value[i + 1];
      if (next == '\3' || next == '\4' || next == '\5') {
        out.push_back(next == '\3' ? '\r' : next == '\4' ? '\n' : '\0');
        ++i;
        continue;
      }
    }
    out.push_back(value[i]);
  }
  return out;
}

int32_t SavedWindowList::Number(std::string_view line) {
  size_t i = 0;
  const bool negative = i < line.size() && line[i] == '-';
  if (negative) ++i;
  int64_t value = 0;
  bool any = false;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    any = true;
    // Digits stop counting once the value reaches the Int32 maximum, so a long run cannot overflow
    // int64: the largest step is 2147483646 * 10 + 9.
    if (value < std::numeric_limits<int32_t>::max()) value = value * 10 + (line[i] - '0');
  }
  if (!any) return 0;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::string SavedWindowList::ItemLine(const ItemRecords& store, std::string_view key) {
  std::string line;
  int next = 0;
  store.ForEachField(key, [&](int n, std::string_view value) {
    // Marks are written up to field n before its value, so the fields must come in ascending
    // order. With only 0 and 2 set, two marks part the values and 23 follow, 25 in all.
    for (; next < n; ++next) line.append(kFieldEnd);
    line += Escape(value);
  });
  for (; next < kFieldCount; ++next) line.append(kFieldEnd);
  return line;
}

std::array<std::string, SavedWindowList::kFieldCount> SavedWindowList::Fields(
    std::string_view line) {
  std::array<std::string, kFieldCount> fields;
  size_t from = 0;
  for (int n = 0; n < kFieldCount && from <= line.size(); ++n) {
    // The split comes before the unescaping, since an unescaped value may hold the mark's own
    // bytes.
    const size_t at = line.find(kFieldEnd, from);
    if (at == std::string_view::npos) {
      fields[static_cast<size_t>(n)] = Unescape(line.substr(from));
      break;
    }
    fields[static_cast<size_t>(n)] = Unescape(line.substr(from, at - from));
    from = at + kFieldEnd.size();
  }
  return fields;
}

std::string SavedWindowList::Text() const {
  std::string out;
  for (int32_t v : {top, left, width, height, splitBox, curlBox}) AddLine(out, std::to_string(v));
  for (int i = 0; i < kReservedLines; ++i) AddLine(out, "");
  AddLine(out, current);
  // Rows go out as they are, so they must already be escaped: a raw LF would split one in two.
  for (const std::string& row : queue) AddLine(out, row);
  return out;
}

SavedWindowList SavedWindowList::Parse(std::string_view text) {
  std::vector<std::string_view> queueLines;
  SavedWindowList list = Parse(text, queueLines);
  list.queue.assign(queueLines.begin(), queueLines.end());
  return list;
}

SavedWindowList SavedWindowList::Parse(std::string_view text,
                                       std::vector<std::string_view>& queueLines) {
  std::vector<std::string_view> lines;
  // A line ends at its first CR or LF. The next LF is looked for only once the lines have
  // passed it, and a CR only up to it: every byte is read at most twice, by memchr, whatever
  // mix of line ends the file has.
  const char* const data = text.data();
  const size_t size = text.size();
  size_t nextLf = 0;
  bool lfKnown = false;
  for (size_t from = 0; from < size;) {
    if (!lfKnown || nextLf < from) {
      const void* lf = std::memchr(data + from, '\n', size - from);
      // The text's size stands for "no LF left", which also makes the last line end there without
      // a line end.
      nextLf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
      lfKnown = true;
    }
    const void* cr = std::memchr(data + from, '\r', nextLf - from);
    const size_t at = cr ? static_cast<size_t>(static_cast<const char*>(cr) - data) : nextLf;
    lines.push_back(text.substr(from, at - from));
    if (at == size) break;
    from = at + 1;
    if (data[at] == '\r' && from < size && data[from] == '\n') ++from;
  }
  auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string_view(); };
  SavedWindowList list;
  list.top = Number(line(0));
  list.left = Number(line(1));
  list.width = Number(line(2));
  list.height = Number(line(3));
  list.splitBox = Number(line(4));
  list.curlBox = Number(line(5));
  constexpr size_t kCurrent = 6 + kReservedLines;
  list.current = std::string(line(kCurrent));
  queueLines.clear();
  if (lines.size() > kCurrent + 1) queueLines.assign(lines.begin() + kCurrent + 1, lines.end());
  return list;
}
