#include "transfer/FileVersion.h"

#include <algorithm>

#include "http/GmtDate.h"
#include "transfer/ResponseHead.h"

namespace transfer {

namespace {

// The whole file's length as `head` names it: a part's total, a plain 200's length; -1 none.
int64_t FileLength(const ResponseHead& head) {
  if (head.Status() == 206) return head.RangeTotal();
  if (head.Status() != 200 || head.Chunked()) return -1;
  const std::string coding = head.Header("Content-Encoding").value_or("");
  if (!coding.empty() && coding != "identity") return -1;
  return head.ContentLength();
}

bool Weak(std::string_view etag) {
  return etag.starts_with("W/");
}

// A mark's ETag that neither quotes nor a date tell apart: some servers send theirs bare.
constexpr std::string_view kBareTag = "etag:";

bool Quoted(std::string_view etag) {
  return etag.starts_with("\"") || etag.starts_with("W/\"");
}

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether `text` reads as an HTTP date in any of its three forms: a month's name and a time
// among its words. An older mark wrote a bare ETag as bare as a Last-Modified; such a tag names
// neither.
bool LooksLikeDate(std::string_view text) {
  static constexpr std::string_view kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  bool month = false, time = false;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(" -", at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.size() == 3) {
      std::string low(word);
      for (char& c : low) c = static_cast<char>(c | 0x20);
      for (std::string_view m : kMonths) month = month || low == m;
    }
    const std::size_t c1 = word.find(':'), c2 = word.rfind(':');
    time = time || (c1 != c2 && Digits(word.substr(0, c1)) &&
                    Digits(word.substr(c1 + 1, c2 - c1 - 1)) && Digits(word.substr(c2 + 1)));
  }
  return month && time;
}

// Two ETags name the same version when they match but for weakness (RFC 9110's weak
// comparison): a server that sends a range with a weak form of the whole answer's tag is
// not telling of another file.
bool SameTag(std::string_view a, std::string_view b) {
  if (Weak(a)) a.remove_prefix(2);
  if (Weak(b)) b.remove_prefix(2);
  return a == b;
}

}  // namespace

FileVersion FileVersion::Of(const ResponseHead& head) {
  FileVersion v;
  v.length_ = FileLength(head);
  v.etag_ = head.Header("ETag").value_or("");
  v.lastModified_ = head.Header("Last-Modified").value_or("");
  if (!v.lastModified_.empty()) {
    const auto date = head.Header("Date");
    v.lastModifiedStrong_ =
        !date ||
        myglobal::MG_GetGMT_Seconds(*date) - myglobal::MG_GetGMT_Seconds(v.lastModified_) >= 1;
  }
  return v;
}

FileVersion FileVersion::FromText(std::string_view text) {
  FileVersion v;
  // A mark is a file's attribute, which anyone may have copied: a control byte in it would
  // end the If-Range line early. No server's validator has one.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return v;
  if (text.empty()) return v;
  // An ETag is quoted (in either strength) or marked as one; a date is a Last-Modified. What
  // is neither is the bare ETag of an older mark.
  if (text.starts_with(kBareTag)) {
    v.etag_ = std::string(text.substr(kBareTag.size()));
  } else if (Quoted(text)) {
    v.etag_ = std::string(text);
  } else if (Weak(text) && LooksLikeDate(text.substr(2))) {
    v.lastModified_ = std::string(text.substr(2));
  } else if (LooksLikeDate(text)) {
    v.lastModified_ = std::string(text);
    v.lastModifiedStrong_ = true;
  } else {
    v.etag_ = std::string(text);
  }
  return v;
}

std::string FileVersion::IfRange() const {
  if (!etag_.empty() && !Weak(etag_)) return etag_;
  if (!lastModified_.empty() && lastModifiedStrong_) return lastModified_;
  return "";
}

std::string FileVersion::Text() const {
  const std::string tag = etag_.empty() || Quoted(etag_) ? etag_ : std::string(kBareTag) + etag_;
  if (!etag_.empty() && !Weak(etag_)) return tag;
  if (!lastModified_.empty() && lastModifiedStrong_) return lastModified_;
  if (!etag_.empty()) return tag;
  if (!lastModified_.empty()) return "W/" + lastModified_;
  return "";
}

bool FileVersion::SameText(std::string_view a, std::string_view b) {
  const FileVersion x = FromText(a), y = FromText(b);
  if (!x.etag_.empty() && !y.etag_.empty()) return SameTag(x.etag_, y.etag_);
  if (!x.lastModified_.empty() && !y.lastModified_.empty())
    return x.lastModified_ == y.lastModified_;
  return a == b;
}

FileVersion::Judgement FileVersion::Judge(const ResponseHead& answer, bool ranged) const {
  const std::string tag = answer.Header("ETag").value_or("");
  const std::string modified = answer.Header("Last-Modified").value_or("");
  // Only what both name is compared: a field the answer leaves out tells nothing.
  if (!etag_.empty() && !tag.empty() && !SameTag(etag_, tag)) return Judgement::Other;
  if (!lastModified_.empty() && !modified.empty() && lastModified_ != modified)
    return Judgement::Other;
  if (const int64_t length = FileLength(answer); length_ >= 0 && length >= 0 && length != length_)
    return Judgement::Other;
  if (ranged && answer.Status() == 200) return Judgement::Whole;
  return Judgement::Same;
}

}  // namespace transfer
