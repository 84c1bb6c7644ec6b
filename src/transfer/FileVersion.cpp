#include "transfer/FileVersion.h"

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
  // An ETag is quoted, in either strength; anything else is a Last-Modified.
  if (text.starts_with("\"") || text.starts_with("W/\"")) {
    v.etag_ = std::string(text);
  } else if (text.starts_with("W/")) {
    v.lastModified_ = std::string(text.substr(2));
  } else {
    v.lastModified_ = std::string(text);
    v.lastModifiedStrong_ = true;
  }
  return v;
}

std::string FileVersion::IfRange() const {
  if (!etag_.empty() && !Weak(etag_)) return etag_;
  if (!lastModified_.empty() && lastModifiedStrong_) return lastModified_;
  return "";
}

std::string FileVersion::Text() const {
  if (std::string strong = IfRange(); !strong.empty()) return strong;
  if (!etag_.empty()) return etag_;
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
