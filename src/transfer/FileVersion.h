#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace transfer {

class ResponseHead;

// The version of a file as an answer names it: its ETag and its Last-Modified. Only a strong
// one is sent as If-Range: an ETag without "W/", a Last-Modified at least a second before the
// answer's Date (a file changed within the second of its Date may change again in it, and
// Apache then tells the range apart as another version). A weak one still tells an answer of
// another version apart, and so does the whole file's length where an answer names it (a
// server that names no validator at all).
class FileVersion {
 public:
  FileVersion() = default;
  // The version `head` names; none when it has neither field.
  static FileVersion Of(const ResponseHead& head);
  // A version as Text() gave it (a partial file's or a segment folder's mark).
  static FileVersion FromText(std::string_view text);

  // Whether anything names it.
  bool Known() const { return !etag_.empty() || !lastModified_.empty(); }
  // What a ranged request names it by in If-Range; "" when it has no strong validator.
  std::string IfRange() const;
  // One line for a mark: the If-Range value, else the weak validator after "W/" (an ETag keeps
  // its own "W/"); an unquoted ETag after "etag:", so that it is never read as a date; ""
  // when unknown. A mark of an older run, a bare value, is read as a date where it is one.
  std::string Text() const;
  // Whether two Text()s name the same version: how strong a Last-Modified was depends on the
  // Date of the answer that named it, which is no part of the version.
  static bool SameText(std::string_view a, std::string_view b);

  // How an answer to a request of this version stands.
  enum class Judgement {
    Same,   // nothing in it names another version
    Other,  // its ETag or Last-Modified differs from this version's
    Whole,  // a 200 of this version (or naming none) to a ranged request: the range was ignored
  };
  // `ranged`: the request asked for a range.
  Judgement Judge(const ResponseHead& answer, bool ranged) const;
  // Another version, or a 200 to a range (a server honouring If-Range sends another version
  // so): no byte of it goes after bytes of this version.
  bool Changed(const ResponseHead& answer, bool ranged) const {
    return Judge(answer, ranged) != Judgement::Same;
  }

  friend bool operator==(const FileVersion&, const FileVersion&) = default;

 private:
  std::string etag_;          // as the server sent it, "W/" included
  std::string lastModified_;  // as the server sent it
  bool lastModifiedStrong_ = false;
  int64_t length_ = -1;  // the whole file's, where the answer names it; never in Text()
};

}  // namespace transfer
