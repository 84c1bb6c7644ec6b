#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/script/ScriptRuntimeError.h"

namespace pf::script {

// How large a script may make its values. A URL list or a page is far below both; beyond them a
// typo such as Redim a(2000000000), or a loop doubling a text 40 times (a terabyte, well inside
// the step budget), would exhaust memory instead of failing cleanly.
constexpr int64_t kMaxArrayElements = int64_t{1} << 22;
constexpr size_t kMaxTextBytes = size_t{64} << 20;
// All the texts and array elements a run holds at once: many texts below their cap, or many
// arrays, would otherwise still take the machine down.
constexpr size_t kMaxRunBytes = size_t{256} << 20;

[[noreturn]] inline void ThrowTextTooLong() {
  throw ScriptRuntimeError(ScriptRuntimeError::Kind::OutOfRange, "text longer than 64 MiB");
}

inline void CheckTextSize(size_t bytes) {
  if (bytes > kMaxTextBytes) ThrowTextTooLong();
}

inline void CheckArraySize(size_t elements) {
  if (elements > static_cast<size_t>(kMaxArrayElements))
    throw ScriptRuntimeError(
        ScriptRuntimeError::Kind::OutOfRange,
        "array of more than " + std::to_string(kMaxArrayElements) + " elements");
}

}  // namespace pf::script
