/*
 * Guards a run's byte total against its limit before each charge.
 */
#include "platform/script/MemoryAccount.h"

#include <string>

#include "platform/script/ScriptRuntimeError.h"

namespace pf::script {

void MemoryAccount::Charge(size_t bytes) {
  // Testing bytes alone first keeps limit_ - bytes from wrapping below zero.
  if (limit_ > 0 && (bytes > limit_ || held_ > limit_ - bytes))
    throw ScriptRuntimeError(
        ScriptRuntimeError::Kind::OutOfRange,
        "the script holds more than " + std::to_string(limit_ >> 20) + " MiB of texts and arrays");
  held_ += bytes;
}

}  // namespace pf::script
