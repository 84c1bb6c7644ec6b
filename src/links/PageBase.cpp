/*
 * Turns the link values of one page into absolute URLs. The constructor cuts the page's URL once
 * into scheme, host and folders; the two resolvers then pick a rule by the value's leading
 * characters and join the value to those pieces. Nothing changes after construction, so one object
 * can serve a whole scan. A result of nullopt means that the value gives no link, and the caller
 * has to test for it.
 */
#include "links/PageBase.h"

#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"

namespace links {

namespace {

bool Begins(std::string_view value, std::string_view prefix) {
  return pf::StartsWithText(value, prefix);
}

}  // namespace

std::string LinkHost(std::string_view link) {
  return pf::NthFieldB(pf::NthFieldB(link, "//", 2), "/", 1);
}

PageBase::PageBase(std::string_view pageURL) : host_(LinkHost(pageURL)) {
  // An https page keeps its scheme; anything else is read as an http URL, as before.
  std::string_view rest;
  if (Begins(pageURL, "https://")) {
    scheme_ = "https://";
    rest = pageURL.substr(8);
  } else {
    scheme_ = "http://";
    rest = pageURL.size() > 7 ? pageURL.substr(7) : std::string_view{};
  }
  // Every "/"-separated piece but the last (the page's own name) is a part.
  size_t from = 0;
  // The search resumes just past the last slash, so "host/a/p.html" gives "host" and "a", and
  // "p.html" is left out.
  for (size_t slash = rest.find('/'); slash != std::string_view::npos;
       slash = rest.find('/', from)) {
    parts_.emplace_back(rest.substr(from, slash - from));
    from = slash + 1;
  }
  // Without a slash the whole rest counts as the host. parts_ is therefore never empty, which the
  // reads of parts_[0] rely on.
  if (parts_.empty()) parts_.emplace_back(rest);
  base_ = scheme_;
  for (const std::string& part : parts_) base_.append(part).push_back('/');
}

std::optional<std::string> PageBase::SchemeRelative(std::string_view value) const {
  // "//host/path": the page's scheme, the value's host.
  const std::string_view rest = value.substr(2);
  if (rest.empty() || rest[0] == '/') return std::nullopt;
  return scheme_ + std::string(rest);
}

std::optional<std::string> PageBase::Climb(std::string_view value) const {
  const size_t p = parts_.size();
  if (p == 1) return std::nullopt;
  // There is one "../" fewer than there are fields. With the parts host, a, b the value "../x"
  // gives up = 1 and keep = 2, so the link ends in host/a/x.
  const size_t up = static_cast<size_t>(pf::CountFieldsB(value, "../") - 1);
  // Climbing above the host stops at the host.
  const size_t keep = up < p ? p - up : 1;
  std::string link = scheme_;
  for (size_t i = 0; i < keep; ++i) link.append(parts_[i]).push_back('/');
  link += pf::ReplaceAllB(value, "../", "");
  return link;
}

std::optional<std::string> PageBase::ResolveHref(std::string_view value) const {
  // The longer prefixes go first: "/" would also match "//host/x", and "." would match "./" and
  // "../".
  if (Begins(value, "//")) return SchemeRelative(value);
  if (Begins(value, "/")) return scheme_ + parts_[0] + std::string(value);
  if (Begins(value, "./")) return base_ + std::string(value.substr(2));
  if (Begins(value, "../")) return Climb(value);
  if (Begins(value, ".")) return std::nullopt;
  if (Begins(value, "http://")) return std::string(value);
  if (Begins(value, "https://") || Begins(value, "mailto:") || Begins(value, "ftp://"))
    return std::nullopt;
  // An empty value matches no prefix and would otherwise come out as the page's folder.
  if (value.empty()) return std::nullopt;
  return base_ + std::string(value);
}

std::optional<std::string> PageBase::ResolveSrc(std::string_view value, bool sameHostOnly,
                                                std::string_view host) const {
  auto onHost = [&](std::optional<std::string> link) -> std::optional<std::string> {
    if (link && sameHostOnly && !pf::TextEq(LinkHost(*link), host)) return std::nullopt;
    return link;
  };
  if (Begins(value, "http://")) return onHost(std::string(value));
  if (Begins(value, "https://") || Begins(value, "mailto:") || Begins(value, "ftp://"))
    return std::nullopt;
  if (Begins(value, "//")) return onHost(SchemeRelative(value));
  if (Begins(value, "/")) return scheme_ + parts_[0] + std::string(value);
  if (Begins(value, "./")) return base_ + std::string(value.substr(2));
  if (Begins(value, "../")) return Climb(value);
  if (value.empty()) return std::nullopt;
  return base_ + std::string(value);
}

}  // namespace links
