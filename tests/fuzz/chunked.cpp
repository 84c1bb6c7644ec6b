// The chunked decoder: a body decoded in reads split anywhere must give the same bytes, the
// same end and the same count of used bytes as the body decoded in one read.
#include <string>

#include "FuzzSupport.h"
#include "transfer/ChunkedDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body = fuzz::Bytes(data, size);
  const uint8_t seed = fuzz::TakeByte(body);

  transfer::ChunkedDecoder whole;
  std::string wholeOut;
  const size_t wholeUsed = whole.Feed(body, [&](std::string_view d) {
    wholeOut.append(d);
    return true;
  });
  fuzz::Expect(wholeUsed <= body.size(), "used more than was fed");
  fuzz::Expect(wholeOut.size() <= wholeUsed, "decoded more than was used");

  FuzzedDataProvider cuts(&seed, 1);
  transfer::ChunkedDecoder split;
  std::string splitOut;
  size_t splitUsed = 0;
  std::string_view rest = body;
  while (!rest.empty()) {
    const size_t n = cuts.ConsumeIntegralInRange<size_t>(1, rest.size());
    const size_t used = split.Feed(rest.substr(0, n), [&](std::string_view d) {
      splitOut.append(d);
      return true;
    });
    fuzz::Expect(used <= n, "a read used more than it held");
    splitUsed += used;
    if (used < n) break;  // done or failed: the rest is not chunked data
    rest.remove_prefix(n);
  }
  fuzz::Expect(split.Done() == whole.Done(), "split and whole reads end differently");
  fuzz::Expect(split.Failed() == whole.Failed(), "split and whole reads fail differently");
  fuzz::Expect(splitOut == wholeOut, "split and whole reads decode differently");
  fuzz::Expect(splitUsed == wholeUsed, "split and whole reads use different bytes");
  return 0;
}
