#pragma once

#include <cstdint>

namespace pf {

// A number from 0 up to but not including 1.
double Rnd();

// Makes the sequence repeatable (tests).
void SeedRnd(uint64_t seed);

}  // namespace pf
