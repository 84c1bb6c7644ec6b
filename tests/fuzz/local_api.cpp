// One message of the local API, as another program on this machine sends it.
#include <string>

#include "FuzzSupport.h"
#include "app/QuorviApiSocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QuorviApiSocket::Message m = QuorviApiSocket::Parse(fuzz::Bytes(data, size));
  if (!m.ok) fuzz::Expect(m.urls.empty(), "a refused message queues URLs");
  // The referer goes into a request head: it must not be able to add lines to it.
  fuzz::Expect(m.referer.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
               "the referer can split a request head");
  return 0;
}
