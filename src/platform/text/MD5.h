#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pf {

// An incremental MD5 digest: feed blocks, read the value, clear.
class MD5Digest {
 public:
  MD5Digest();
  ~MD5Digest();
  MD5Digest(const MD5Digest&) = delete;
  MD5Digest& operator=(const MD5Digest&) = delete;

  void Process(std::string_view block);
  std::string Value() const;     // the 16 digest bytes of everything fed so far
  std::string HexValue() const;  // 32 lower-case hexadecimal digits
  void Clear();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The 16 digest bytes of data, and their 32 lower-case hexadecimal digits.
std::string MD5(std::string_view data);
std::string MD5Hex(std::string_view data);

// Two hexadecimal digits per byte, lower case unless upper.
std::string EncodeHex(std::string_view bytes, bool upper = false);

}  // namespace pf
