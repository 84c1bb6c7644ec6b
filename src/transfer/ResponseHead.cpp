#include "transfer/ResponseHead.h"

#include <algorithm>

#include "http/Ascii.h"
#include "http/HeaderField.h"

namespace transfer {

int64_t ParseDecimal(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos || !http::ascii::IsDigit(text[i])) return -1;
  int64_t v = 0;
  for (; i < text.size() && http::ascii::IsDigit(text[i]); ++i) {
    if (v > (INT64_MAX - 9) / 10) return -1;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

void ResponseHead::Clear() {
  text_.clear();
  consumed_ = 0;
  state_ = State::Incomplete;
  status_ = 0;
  http11_ = false;
}

ResponseHead::State ResponseHead::Feed(std::string_view data) {
  if (state_ != State::Incomplete) {
    consumed_ = 0;
    return state_;
  }
  const std::size_t before = text_.size();
  // The read that ends a head mostly brings body bytes too: take no more than may still be
  // head (one byte past the bound shows an oversized one).
  text_.append(data.substr(0, kMaxHeadBytes + 1 - before));
  // A head begins "HTTP"; refuse anything else as soon as its first bytes show it.
  const std::size_t probe = std::min<std::size_t>(text_.size(), 4);
  if (std::string_view(text_).substr(0, probe) != std::string_view("HTTP").substr(0, probe)) {
    consumed_ = data.size();
    return state_ = State::NotHttp;
  }
  // The empty line may straddle two reads: search from a little before the new bytes.
  const std::size_t from = before >= 3 ? before - 3 : 0;
  std::size_t end = std::string::npos;
  for (std::size_t i = from; i < text_.size(); ++i) {
    if (text_[i] != '\n') continue;
    if (i >= 1 && text_[i - 1] == '\n') {
      end = i + 1;
      break;
    }
    if (i >= 2 && text_[i - 1] == '\r' && text_[i - 2] == '\n') {
      end = i + 1;
      break;
    }
  }
  if (end == std::string::npos) {
    consumed_ = data.size();
    if (text_.size() > kMaxHeadBytes) return state_ = State::TooLarge;
    return state_;
  }
  consumed_ = end - before;
  text_.resize(end);
  text_.shrink_to_fit();  // the head lives as long as its answer: no room kept for the body
  // The bound holds however the head was cut into reads.
  if (end > kMaxHeadBytes) return state_ = State::TooLarge;
  // A NUL in a head is refused, as curl refuses it: a name or value cut there is not the one sent.
  if (text_.find('\0') != std::string::npos) return state_ = State::NotHttp;
  Parse();
  // Two lengths that disagree, or a negative one, leave no way to tell where the body ends; a field
  // line without a name (a line break inside a value) no way to tell its value.
  if (LengthsDisagree() || !FieldLinesWellFormed()) return state_ = State::NotHttp;
  return state_ = State::Complete;
}

bool ResponseHead::LengthsDisagree() const {
  int64_t first = -1;
  for (const std::string& v : Headers("Content-Length")) {
    std::string_view rest = v;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      std::string_view n = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      while (!n.empty() && (n.front() == ' ' || n.front() == '\t')) n.remove_prefix(1);
      while (!n.empty() && (n.back() == ' ' || n.back() == '\t')) n.remove_suffix(1);
      // A negative length is refused, as curl refuses it; other junk reads as no length.
      if (!n.empty() && n.front() == '-') return true;
      if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) continue;
      const int64_t value = ParseDecimal(n);
      if (first >= 0 && value != first) return true;
      first = value;
    }
  }
  return false;
}

bool ResponseHead::FieldLinesWellFormed() const {
  std::string_view t = text_;
  t.remove_prefix(std::min(t.size(), t.find('\n') + 1));  // the status line
  while (!t.empty()) {
    const std::size_t end = t.find('\n');
    std::string_view line = t.substr(0, end);
    t.remove_prefix(end == std::string_view::npos ? t.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty line ends the head; one that begins with a blank continues the field before.
    if (line.empty() || line.front() == ' ' || line.front() == '\t') continue;
    if (line.find(':') == std::string_view::npos) return false;
  }
  return true;
}

void ResponseHead::Parse() {
  const std::string_view t = text_;
  const std::string_view line = t.substr(0, t.find_first_of("\r\n"));
  http11_ = line.substr(0, 8) == "HTTP/1.1";
  const std::size_t sp = line.find(' ');
  status_ = 0;
  if (sp != std::string_view::npos) {
    const std::string_view code = line.substr(sp + 1, 3);
    if (code.size() == 3 && http::ascii::IsDigit(code[0]) && http::ascii::IsDigit(code[1]) &&
        http::ascii::IsDigit(code[2]))
      status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
  }
}

std::optional<std::string> ResponseHead::Header(std::string_view name) const {
  return http::FindHeader(text_, name);
}

std::vector<std::string> ResponseHead::Headers(std::string_view name) const {
  return http::FindHeaders(text_, name);
}

int64_t ResponseHead::ContentLength() const {
  const auto v = Header("Content-Length");
  if (!v) return -1;
  const std::size_t bad = v->find_first_not_of("0123456789");
  if (v->empty() || bad != std::string::npos) return -1;
  return ParseDecimal(*v);
}

bool ResponseHead::Chunked() const {
  for (const std::string& v : Headers("Transfer-Encoding")) {
    std::string_view s = v;
    const std::size_t comma = s.rfind(',');
    if (comma != std::string_view::npos) s = s.substr(comma + 1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.size() == 7) {
      std::string low(s);
      for (char& c : low) c = static_cast<char>(c | 0x20);
      if (low == "chunked") return true;
    }
  }
  return false;
}

int64_t ResponseHead::RangeStart() const {
  const auto v = Header("Content-Range");
  if (!v) return -1;
  const std::size_t sp = v->find(' ');
  return sp == std::string::npos ? -1 : ParseDecimal(std::string_view(*v).substr(sp + 1));
}

int64_t ResponseHead::RangeEnd() const {
  const auto v = Header("Content-Range");
  if (!v) return -1;
  const std::size_t dash = v->find('-');
  return dash == std::string::npos ? -1 : ParseDecimal(std::string_view(*v).substr(dash + 1));
}

int64_t ResponseHead::RangeTotal() const {
  const auto v = Header("Content-Range");
  if (!v) return -1;
  const std::size_t slash = v->rfind('/');
  return slash == std::string::npos ? -1 : ParseDecimal(std::string_view(*v).substr(slash + 1));
}

std::string ResponseHead::Validator() const {
  if (const auto tag = Header("ETag"); tag && !tag->starts_with("W/") && !tag->empty()) return *tag;
  return Header("Last-Modified").value_or("");
}

bool ResponseHead::RangeFits(int64_t first, double total, bool toEnd) const {
  const int64_t start = RangeStart(), end = RangeEnd(), size = RangeTotal();
  if (start != first) return false;
  if (total >= 0 && size >= 0 && static_cast<double>(size) != total) return false;
  if (end < 0) return true;
  if (end < start || (toEnd && size >= 0 && end != size - 1)) return false;
  const int64_t length = ContentLength();
  return Chunked() || length < 0 || length == end - start + 1;
}

bool ResponseHead::RangeCutShort(int64_t first, double total, bool toEnd) const {
  const int64_t start = RangeStart(), end = RangeEnd(), size = RangeTotal();
  if (start != first || end < start) return false;
  if (total >= 0 && size >= 0 && static_cast<double>(size) != total) return false;
  if (toEnd && size >= 0 && end != size - 1) return false;
  const int64_t length = ContentLength();
  return !Chunked() && length >= 0 && length < end - start + 1;
}

bool ResponseHead::RestFits(int64_t from, double total, bool asked) const {
  const int64_t start = RangeStart();
  if ((asked || start >= 0) && start != from) return false;
  return start < 0 || RangeEnd() < 0 || RangeFits(start, total, true);
}

bool ResponseHead::RefusalMeansComplete(int64_t have, double knownTotal) const {
  if (have <= 0) return false;
  const int64_t total = RangeTotal();
  if (total >= 0) return total == have;
  return knownTotal >= 0 && static_cast<double>(have) == knownTotal;
}

}  // namespace transfer
