// A gzip or deflate body (Content-Encoding), decoded in reads split anywhere: the same bytes
// and the same verdict as decoded in one read. Input: a byte of read cuts, a byte choosing
// the coding, then the body.
#include <string>

#include "FuzzSupport.h"
#include "transfer/BodyDecoder.h"

using transfer::BodyDecoder;

namespace {

struct Decoded {
  bool ok = true;
  bool failed = false;
  std::string out;
};

Decoded Decode(BodyDecoder::Coding coding, std::string_view body, FuzzedDataProvider* cuts) {
  Decoded d;
  BodyDecoder decoder;
  if (!decoder.Start(coding)) return d.ok = false, d;
  const auto sink = [&](std::string_view plain) {
    d.out.append(plain);
    return true;
  };
  while (!body.empty() && d.ok) {
    const size_t n = cuts ? cuts->ConsumeIntegralInRange<size_t>(1, body.size()) : body.size();
    d.ok = decoder.Feed(body.substr(0, n), sink);
    body.remove_prefix(n);
  }
  d.failed = decoder.Failed();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body = fuzz::Bytes(data, size);
  const uint8_t seed = fuzz::TakeByte(body);
  const char* const names[] = {"gzip", "deflate", "x-gzip", "identity", "br"};
  const std::string name = names[fuzz::TakeByte(body) % 5];
  const BodyDecoder::Coding coding = BodyDecoder::Parse(name);

  const Decoded whole = Decode(coding, body, nullptr);
  FuzzedDataProvider cuts(&seed, 1);
  const Decoded split = Decode(coding, body, &cuts);
  fuzz::Expect(split.failed == whole.failed, "split and whole reads fail differently");
  if (!whole.failed)
    fuzz::Expect(split.out == whole.out, "split and whole reads decode differently");
  return 0;
}
