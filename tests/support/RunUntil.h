#pragma once

#include <functional>

namespace test {

// Drives the event loop until `done` answers true or `timeoutMs` passes; returns `done()`.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Drives the event loop for `ms` milliseconds.
void RunFor(int ms);

}  // namespace test
