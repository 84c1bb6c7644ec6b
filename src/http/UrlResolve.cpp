/*
 * Resolves a possibly relative URL reference against a base URL. Split cuts both strings into five
 * components, ResolveReference takes each component of the target from the reference or the base,
 * and Join writes the result. Relative paths pass through Merge before RemoveDotSegments. The
 * functions share no state and report no error: malformed input is used as Split finds it.
 */
#include "http/UrlResolve.h"

#include <optional>

#include "http/Ascii.h"
#include "platform/text/Bytes.h"

namespace http {

namespace {

// The five components of RFC 3986 appendix B; an absent component differs from an empty one.
struct Components {
  std::optional<std::string> scheme, authority, query, fragment;
  std::string path;
};

Components Split(std::string_view s) {
  Components c;
  // The fragment is cut first because it may itself hold "?" or ":"; "a#b?c" gives the fragment
  // "b?c" and no query.
  size_t hash = s.find('#');
  if (hash != std::string_view::npos) {
    c.fragment = std::string(s.substr(hash + 1));
    s = s.substr(0, hash);
  }
  size_t question = s.find('?');
  if (question != std::string_view::npos) {
    c.query = std::string(s.substr(question + 1));
    s = s.substr(0, question);
  }
  size_t colon = s.find(':');
  // A colon after a slash belongs to the path: "a/b:c" has no scheme, while "mailto:x" has one.
  if (colon != std::string_view::npos && colon > 0 && ascii::IsAlpha(s[0]) &&
      s.substr(0, colon).find('/') == std::string_view::npos) {
    c.scheme = std::string(s.substr(0, colon));
    s = s.substr(colon + 1);
  }
  if (s.substr(0, 2) == "//") {
    s = s.substr(2);
    size_t slash = s.find('/');
    c.authority = std::string(s.substr(0, slash));
    s = slash == std::string_view::npos ? "" : s.substr(slash);
  }
  c.path = std::string(s);
  return c;
}

std::string Join(const Components& c) {
  std::string out;
  if (c.scheme) out += *c.scheme + ":";
  if (c.authority) out += "//" + *c.authority;
  out += c.path;
  if (c.query) out += "?" + *c.query;
  if (c.fragment) out += "#" + *c.fragment;
  return out;
}

std::string Merge(const Components& base, const std::string& refPath) {
  if (base.authority && base.path.empty()) return "/" + refPath;
  size_t slash = base.path.rfind('/');
  // The base's last segment gives way to the reference: "/a/b" with "c" gives "/a/c".
  return slash == std::string::npos ? refPath : base.path.substr(0, slash + 1) + refPath;
}

}  // namespace

std::string RemoveDotSegments(std::string_view path) {
  std::string in(path);
  std::string out;
  while (!in.empty()) {
    if (in.rfind("../", 0) == 0) {
      in.erase(0, 3);
    } else if (in.rfind("./", 0) == 0) {
      in.erase(0, 2);
    } else if (in.rfind("/./", 0) == 0) {
      in.erase(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.rfind("/../", 0) == 0 || in == "/..") {
      in = in == "/.." ? "/" : in.substr(3);
      // Here ".." takes back the last segment already written: "/a/b" becomes "/a", and at the
      // root there is nothing left to remove.
      size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      // The search starts at 1 so that a leading slash moves along with its segment.
      size_t next = in.find('/', 1);
      out += in.substr(0, next);
      in.erase(0, next == std::string::npos ? in.size() : next);
    }
  }
  return out;
}

std::string ResolveReference(std::string_view base, std::string_view reference) {
  Components b = Split(base);
  Components r = Split(pf::Trim(reference));
  Components t;
  if (r.scheme) {
    t = r;
    t.path = RemoveDotSegments(r.path);
  } else {
    t.scheme = b.scheme;
    if (r.authority) {
      t.authority = r.authority;
      t.path = RemoveDotSegments(r.path);
      t.query = r.query;
    } else {
      t.authority = b.authority;
      if (r.path.empty()) {
        t.path = b.path;
        // An empty reference path keeps the base's path, and its query too unless the reference
        // brings one, even an empty one.
        t.query = r.query ? r.query : b.query;
      } else {
        t.path = RemoveDotSegments(r.path[0] == '/' ? r.path : Merge(b, r.path));
        t.query = r.query;
      }
    }
    t.fragment = r.fragment;
  }
  // An http URL with an authority but no path requests "/".
  if (t.authority && t.path.empty() && t.scheme &&
      (pf::TextEq(*t.scheme, "http") || pf::TextEq(*t.scheme, "https")))
    t.path = "/";
  return Join(t);
}

}  // namespace http
