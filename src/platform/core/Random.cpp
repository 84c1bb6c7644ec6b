#include "platform/core/Random.h"

#include <random>

namespace pf {

namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

}  // namespace

// 53 random bits scaled down: never rounds up to 1, which the standard distributions may.
double Rnd() {
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

void SeedRnd(uint64_t seed) {
  Generator().seed(seed);
}

}  // namespace pf
