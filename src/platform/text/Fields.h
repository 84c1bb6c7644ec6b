#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splitting a text into fields at a separator. Occurrences are found left to right without
// overlap; field n (from 1) runs from just after the (n-1)-th occurrence to just before the
// n-th one (or the end). A field beyond the last is empty; n <= 0 gives the whole text.
// An empty separator is never found: one field, the whole text. The result is one slice of
// the input; no list of fields is built.
namespace pf {

// Separator matched byte for byte.
std::string NthFieldB(std::string_view text, std::string_view separator, int64_t n);
int64_t CountFieldsB(std::string_view text, std::string_view separator);

// Separator matched with ASCII letter case ignored.
std::string NthField(std::string_view text, std::string_view separator, int64_t n);
int64_t CountFields(std::string_view text, std::string_view separator);

// The fields put back together with the separator between them.
std::string JoinFields(const std::vector<std::string>& fields, std::string_view separator);

}  // namespace pf
