#pragma once

// Answers of a scripted server to requests of one file, by the Range they ask for.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "support/ScriptedHttpServer.h"

namespace test {

// The range a request asks for, [from, to] of a file of `size` bytes; {-1, -1} without a Range.
std::pair<int64_t, int64_t> RangeOf(const std::string& head, int64_t size);

// An answer to a request of the file `body`: a 206 for the range it asks for (200 without
// one), of which at most `limit(first byte)` bytes are sent before the connection ends as
// `end` says. With a pause: the head, then pieces of 20000 bytes, as a slow server sends them.
Script Ranged(const std::string& head, const std::string& body,
              const std::function<int64_t(int64_t from)>& limit, End end = End::Close,
              int pauseMs = 0);

}  // namespace test
