#pragma once

#include <functional>

namespace test {

// Drives the event loop until `done` answers true or `timeoutMs` passes; returns `done()`. The
// time-out only catches a hang: a loaded machine may be slow by many seconds.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// Drives the event loop for `ms` milliseconds.
void RunFor(int ms);

}  // namespace test
