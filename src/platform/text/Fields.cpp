#include "platform/text/Fields.h"

#include "platform/text/AsciiCase.h"

namespace pf {

namespace {

std::string NthFieldImpl(std::string_view text, std::string_view sep, int64_t n, bool fold) {
  if (n <= 0) return std::string(text);
  if (sep.empty()) return n == 1 ? std::string(text) : std::string();
  size_t start = 0;  // start of field i + 1 after i occurrences
  for (int64_t i = 1; i < n; ++i) {
    size_t at = detail::FindBytes(text, sep, start, fold);
    if (at == std::string_view::npos) return {};
    start = at + sep.size();
  }
  size_t end = detail::FindBytes(text, sep, start, fold);
  if (end == std::string_view::npos) end = text.size();
  return std::string(text.substr(start, end - start));
}

int64_t CountFieldsImpl(std::string_view text, std::string_view sep, bool fold) {
  if (sep.empty()) return 1;
  int64_t count = 1;
  size_t from = 0;
  for (;;) {
    size_t at = detail::FindBytes(text, sep, from, fold);
    if (at == std::string_view::npos) return count;
    ++count;
    from = at + sep.size();
  }
}

}  // namespace

std::string NthFieldB(std::string_view text, std::string_view separator, int64_t n) {
  return NthFieldImpl(text, separator, n, false);
}
int64_t CountFieldsB(std::string_view text, std::string_view separator) {
  return CountFieldsImpl(text, separator, false);
}
std::string NthField(std::string_view text, std::string_view separator, int64_t n) {
  return NthFieldImpl(text, separator, n, true);
}
int64_t CountFields(std::string_view text, std::string_view separator) {
  return CountFieldsImpl(text, separator, true);
}

}  // namespace pf
