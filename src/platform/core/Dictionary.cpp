/*
 * Lowercases A to Z byte by byte, so the length never changes.
 */
#include "platform/core/Dictionary.h"

namespace pf {

std::string FoldAsciiCase(std::string_view key) {
  std::string folded(key);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace pf
