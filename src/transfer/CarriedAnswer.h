#pragma once

#include <string>
#include <utility>

namespace transfer {

// A whole answer the probe read for a small file: the head and the body as they came. The
// single transfer of the same URL takes it as the answer to its own request and asks nothing.
struct CarriedAnswer {
  std::string url;
  std::string bytes;

  bool For(const std::string& u) const { return !bytes.empty() && url == u; }
  // Hands the answer over once: what is left behind is empty.
  CarriedAnswer Take() { return std::exchange(*this, {}); }
};

}  // namespace transfer
