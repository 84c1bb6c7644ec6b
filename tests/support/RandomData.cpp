/*
 * Computes content from a seed and an offset, with no generator state carried between calls. Word
 * mixes the seed and an index into 64 bits and Fill lays such words out as a byte stream;
 * RandomBytes and WriteRandomFile both use Fill, so a range computed later matches the file.
 */
#include "support/RandomData.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace test {
namespace {

std::uint64_t Word(std::uint64_t seed, std::uint64_t index) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull + 1;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Fill(char* out, std::uint64_t offset, std::size_t count, std::uint64_t seed) {
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t at = offset + done;
    const std::uint64_t w = Word(seed, at / 8);
    unsigned char bytes[8];
    std::memcpy(bytes, &w, 8);
    // A start inside a word takes only its tail: offset 13 is byte 5 of word 1, giving 3 bytes,
    // and the next round starts at 16.
    const std::size_t from = at % 8;
    const std::size_t n = std::min<std::size_t>(8 - from, count - done);
    std::memcpy(out + done, bytes + from, n);
    done += n;
  }
}

}  // namespace

std::string RandomBytes(std::uint64_t offset, std::size_t count, std::uint64_t seed) {
  std::string out(count, '\0');
  Fill(out.data(), offset, count, seed);
  return out;
}

std::string RandomBytes(std::size_t count) {
  return RandomBytes(0, count, 1);
}

bool WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (std::uint64_t at = 0; at < size; at += kBlock) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - at));
    Fill(block.get(), at, n, seed);
    if (std::fwrite(block.get(), 1, n, f.get()) != n) return false;
  }
  // Flushed here because the deleter drops fclose's result, which would hide a late write error.
  return std::fflush(f.get()) == 0;
}

}  // namespace test
