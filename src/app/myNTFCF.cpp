/*
 * Passes field splitting and counting on to the platform's byte-wise functions, narrowing the
 * count to 32 bits.
 */
#include "app/myNTFCF.h"

#include <limits>

#include "platform/text/Fields.h"

namespace myNTFCF {

std::string MG_nthField(std::string_view text, std::string_view separator, int32_t n) {
  return pf::NthFieldB(text, separator, n);
}

int32_t MG_countFields(std::string_view text, std::string_view separator) {
  const int64_t count = pf::CountFieldsB(text, separator);
  // A larger count is held at 2147483647 instead of being changed by the cast.
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(count < kMax ? count : kMax);
}

}  // namespace myNTFCF
