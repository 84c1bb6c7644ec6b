/*
 * Runs Qt's regular expressions, which work on UTF-16, over UTF-8 bytes and reports results as
 * byte positions. Search and Replace first get the pattern from compiled(), then the text from
 * target(), whose table leads from UTF-16 units back to byte offsets; MakeMatch uses that table to
 * cut the groups out of the caller's own bytes. Both steps keep their last result in mutable
 * members and redo it only when the pattern, an option that affects compiling, or the text has
 * changed. The references they return hold until a later call replaces the cached object.
 */
#include "platform/text/RegEx.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cstring>

#include "platform/text/Utf8.h"

namespace pf {

namespace {

// Lets CR, LF and CRLF all end a line, since the texts come with any of them.
constexpr std::string_view kNewlinePrefix = "(*ANYCRLF)";

// A UTF-8 text as a QString with the byte offset of every UTF-16 unit, so that match
// positions map back to the original bytes. A byte that starts no valid sequence becomes
// U+FFFD; the result is only ever sliced from the original bytes, so nothing is lost.
struct MappedText {
  QString text;
  std::vector<uint32_t> byteOf;  // byteOf[unit]; one entry past the end = byte size

  // One pass writes units and offsets together. For "aé" the text has 2 units and byteOf is {0, 1,
  // 3}; the closing entry lets a match that ends with the text be looked up like any other.
  explicit MappedText(std::string_view s) {
    // Never more units than bytes: size both once and write in place.
    text.resize(static_cast<qsizetype>(s.size()));
    byteOf.resize(s.size() + 1);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    size_t u = 0;
    for (size_t i = 0; i < s.size();) {
      auto c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        out[u] = c;
        byteOf[u++] = static_cast<uint32_t>(i++);
        continue;
      }
      size_t n = Utf8CharLength(s.substr(i));
      // Here c is 0x80 or above, so a length of 1 can only mean an invalid byte. Asc would return
      // that byte's value, which would pass for a real character, hence the test on n.
      int64_t cp = n > 1 ? Asc(s.substr(i, n)) : 0xFFFD;
      if (cp >= 0x10000) {
        // Above U+FFFF a character takes a surrogate pair: U+1F600 leaves 0xF600, which splits
        // into 0xD83D and 0xDE00. Both units get the offset of the character's first byte.
        out[u] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        byteOf[u++] = static_cast<uint32_t>(i);
        out[u] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        out[u] = static_cast<char16_t>(cp);
      }
      byteOf[u++] = static_cast<uint32_t>(i);
      i += n;
    }
    text.truncate(static_cast<qsizetype>(u));
    byteOf[u] = static_cast<uint32_t>(s.size());
    byteOf.resize(u + 1);
  }

  // The binary search relies on byteOf never decreasing. A byte inside a character leads to the
  // next one: in "aé", byte 2 gives unit 2, the end. For a surrogate pair the first unit is found.
  qsizetype UnitAtOrAfter(int64_t byte) const {
    auto it = std::lower_bound(byteOf.begin(), byteOf.end(), static_cast<uint32_t>(byte));
    return static_cast<qsizetype>(it - byteOf.begin());
  }
};

// The mapped text is valid UTF-16 by construction: no need for Qt to check it again.
constexpr auto kMatchOptions = QRegularExpression::DontCheckSubjectStringMatchOption;

RegExMatch MakeMatch(const QRegularExpressionMatch& m, const MappedText& mapped,
                     std::string_view bytes) {
  RegExMatch out;
  int groups = m.lastCapturedIndex() + 1;
  // lastCapturedIndex stops at the last group that took part, so the pattern's own count sets the
  // size: "(a)|(b)" on "a" captures up to group 1 but gets 3 entries.
  int declared = m.regularExpression().captureCount() + 1;
  out.groups.resize(static_cast<size_t>(std::max(groups, declared)));
  for (int i = 0; i < groups; ++i) {
    qsizetype start = m.capturedStart(i);
    // Qt gives -1 for a group that took no part. Its entry keeps position 0, which tells it from a
    // group that matched an empty text at position 1 or later.
    if (start < 0) continue;
    int64_t b0 = mapped.byteOf[static_cast<size_t>(start)];
    int64_t b1 = mapped.byteOf[static_cast<size_t>(m.capturedEnd(i))];
    out.groups[static_cast<size_t>(i)] = {
        std::string(bytes.substr(static_cast<size_t>(b0), static_cast<size_t>(b1 - b0))), b0 + 1};
  }
  return out;
}

// A group number the pattern does not have inserts nothing.
void AppendGroup(std::string& out, const RegExMatch& m, int i) {
  if (i < m.SubExpressionCount()) out += m.groups[static_cast<size_t>(i)].text;
}

// Reads the replacement once, left to right, and does not scan inserted group text again. Only one
// digit counts: "$12" is group 1 followed by "2". A "\" or "$" before any other character, or at
// the very end, is copied as it is.
std::string ExpandReplacement(std::string_view pattern, const RegExMatch& m) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if ((c == '\\' || c == '$') && next >= '0' && next <= '9') {
      AppendGroup(out, m, next - '0');
      ++i;
    } else if (c == '$' && next == '&') {
      AppendGroup(out, m, 0);
      ++i;
    } else if ((c == '\\' && next == '\\') || (c == '$' && next == '$')) {
      out.push_back(c);
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

const std::string& RegExMatch::SubExpressionString(int i) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kEmpty;
  return (i >= 0 && i < SubExpressionCount()) ? groups[static_cast<size_t>(i)].text : kEmpty;
}

int64_t RegExMatch::SubExpressionStartB(int i) const {
  return (i >= 0 && i < SubExpressionCount()) ? groups[static_cast<size_t>(i)].position : 0;
}

// The compiled expression with the pattern and options it was made from, which serve as the cache
// key. A rejected pattern is kept too, so callers test re.isValid() before matching.
struct RegEx::Compiled {
  std::string pattern;
  Options options;
  QRegularExpression re;
};

// The last target text, kept with its mapping: the bytes are compared (far cheaper than
// mapping them again) before the mapping is used for another search.
struct RegEx::Target {
  std::string bytes;
  MappedText mapped;
  explicit Target(std::string_view text) : bytes(text), mapped(text) {}
};

const RegEx::Target& RegEx::target(std::string_view text) const {
  if (!target_ || target_->bytes.size() != text.size() ||
      (text.data() != target_->bytes.data() &&
       std::memcmp(text.data(), target_->bytes.data(), text.size()) != 0)) {
    target_.reset();  // the old mapping's memory goes first
    target_ = std::make_unique<Target>(text);
    mappedBytes_ += static_cast<int64_t>(text.size());
  }
  return *target_;
}

// These members are defined here, even when defaulted, because unique_ptr can destroy Compiled and
// Target only where the types are complete.
RegEx::RegEx() = default;
RegEx::RegEx(std::string_view searchPattern, std::string_view replacementPattern)
    : SearchPattern(searchPattern), ReplacementPattern(replacementPattern) {}
RegEx::~RegEx() = default;
RegEx::RegEx(RegEx&&) noexcept = default;
RegEx& RegEx::operator=(RegEx&&) noexcept = default;

const RegEx::Compiled& RegEx::compiled() const {
  const Options& o = options;
  // SearchPattern and options are public and can change between calls, so they are compared on
  // each use. ReplaceAllMatches is left out: it steers the loop in Replace, not the compiled
  // expression.
  if (compiled_ && compiled_->pattern == SearchPattern &&
      compiled_->options.CaseSensitive == o.CaseSensitive &&
      compiled_->options.Greedy == o.Greedy && compiled_->options.DotMatchAll == o.DotMatchAll &&
      compiled_->options.TreatTargetAsOneLine == o.TreatTargetAsOneLine)
    return *compiled_;
  QRegularExpression::PatternOptions flags = QRegularExpression::NoPatternOption;
  if (!o.CaseSensitive) flags |= QRegularExpression::CaseInsensitiveOption;
  if (!o.Greedy) flags |= QRegularExpression::InvertedGreedinessOption;
  if (o.DotMatchAll) flags |= QRegularExpression::DotMatchesEverythingOption;
  if (!o.TreatTargetAsOneLine) flags |= QRegularExpression::MultilineOption;
  // The engine accepts such a setting only at the very start of the pattern, so it goes before the
  // user's text.
  std::string full = std::string(kNewlinePrefix) + SearchPattern;
  auto c = std::make_unique<Compiled>();
  c->pattern = SearchPattern;
  c->options = o;
  c->re = QRegularExpression(QString::fromUtf8(full.data(), static_cast<qsizetype>(full.size())),
                             flags);
  c->re.optimize();
  compiled_ = std::move(c);
  return *compiled_;
}

bool RegEx::IsValid() const {
  return compiled().re.isValid();
}

std::string RegEx::ErrorText() const {
  const QRegularExpression& re = compiled().re;
  if (re.isValid()) return {};
  std::string text = re.errorString().toStdString();
  // The engine counts from the start of the prefixed pattern. The prefix has 10 characters, so its
  // offset 13 is offset 3 in SearchPattern.
  qsizetype offset = re.patternErrorOffset() - static_cast<qsizetype>(kNewlinePrefix.size());
  if (offset >= 0) text += " at offset " + std::to_string(offset);
  return text;
}

std::optional<RegExMatch> RegEx::Search(std::string_view text, int64_t start) const {
  const QRegularExpression& re = compiled().re;
  if (!re.isValid()) return std::nullopt;
  if (start < 1) start = 1;
  // A start just past the last byte is still allowed, as a pattern such as "$" can match the empty
  // text there.
  if (static_cast<uint64_t>(start - 1) > text.size()) return std::nullopt;
  // byteOf holds 32-bit offsets, the text's size among them.
  if (text.size() >= UINT32_MAX) return std::nullopt;
  const MappedText& mapped = target(text).mapped;
  // The whole text goes in with an offset, not a slice, so that lookbehinds and "^" still see what
  // stands before start.
  QRegularExpressionMatch m = re.match(mapped.text, mapped.UnitAtOrAfter(start - 1),
                                       QRegularExpression::NormalMatch, kMatchOptions);
  if (!m.hasMatch()) return std::nullopt;
  return MakeMatch(m, mapped, text);
}

std::string RegEx::Replace(std::string_view text) const {
  const QRegularExpression& re = compiled().re;
  if (!re.isValid() || text.size() >= UINT32_MAX) return std::string(text);
  const MappedText& mapped = target(text).mapped;
  std::string out;
  size_t copied = 0;  // bytes of text already in out
  auto it = re.globalMatch(mapped.text, 0, QRegularExpression::NormalMatch, kMatchOptions);
  while (it.hasNext()) {
    QRegularExpressionMatch m = it.next();
    RegExMatch match = MakeMatch(m, mapped, text);
    size_t at = static_cast<size_t>(match.Position() - 1);
    out.append(text.substr(copied, at - copied));
    out += ExpandReplacement(ReplacementPattern, match);
    // With "X" replaced by "-", "aXbX" gives "a-" and copied 2 after the first match. Stopping
    // there leaves "bX" for the final append.
    copied = at + match.Text().size();
    if (!options.ReplaceAllMatches) break;
  }
  // Either nothing matched or an empty match at the start was replaced by nothing; the text is the
  // same in both cases.
  if (copied == 0 && out.empty()) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

std::string RegExReplaceAll(std::string_view text, std::string_view pattern,
                            std::string_view replacement, bool caseSensitive) {
  RegEx re(pattern, replacement);
  re.options.CaseSensitive = caseSensitive;
  re.options.ReplaceAllMatches = true;
  return re.Replace(text);
}

// The result owns its strings, so it outlives the local RegEx. The compiled pattern does not:
// loops over one pattern do better with a RegEx of their own.
std::optional<RegExMatch> RegExSearch(std::string_view text, std::string_view pattern,
                                      bool caseSensitive) {
  RegEx re(pattern);
  re.options.CaseSensitive = caseSensitive;
  return re.Search(text);
}

}  // namespace pf
