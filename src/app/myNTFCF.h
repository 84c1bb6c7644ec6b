#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The byte-wise field functions that split every record, list, header and command text.
// The separator is matched byte for byte, left to right, without overlap; fields count from
// 1. An empty separator is never found.
namespace myNTFCF {

// Field n; empty beyond the last field; the whole text for n <= 0.
std::string MG_nthField(std::string_view text, std::string_view separator, int32_t n);
// Occurrences of the separator + 1 (1 for a text without it, the empty text included).
int32_t MG_countFields(std::string_view text, std::string_view separator);

}  // namespace myNTFCF
