// The head of an HTTP answer, fed as the sockets feed it: in reads split anywhere.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "transfer/FileNameGuess.h"
#include "transfer/RedirectCookies.h"
#include "transfer/ResponseHead.h"

using transfer::ResponseHead;

namespace {

struct Fed {
  ResponseHead::State state = ResponseHead::State::Incomplete;
  size_t consumed = 0;
};

Fed FeedInReads(ResponseHead& head, std::string_view bytes, FuzzedDataProvider& cuts) {
  Fed fed;
  while (!bytes.empty() && fed.state == ResponseHead::State::Incomplete) {
    const size_t n = cuts.ConsumeIntegralInRange<size_t>(1, bytes.size());
    fed.state = head.Feed(bytes.substr(0, n));
    fed.consumed += head.Consumed();
    fuzz::Expect(head.Consumed() <= n, "a read consumed more than it held");
    bytes.remove_prefix(n);
  }
  return fed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::Bytes(data, size);
  const uint8_t seed = fuzz::TakeByte(bytes);
  // Read cuts from a provider of their own so that the answer's bytes stay whole.
  FuzzedDataProvider cuts(&seed, 1);

  ResponseHead whole;
  const ResponseHead::State state = whole.Feed(bytes);
  ResponseHead split;
  const Fed fed = FeedInReads(split, bytes, cuts);
  if (state == ResponseHead::State::Complete) {
    fuzz::Expect(fed.state == state, "a split head ended otherwise than a whole one");
    fuzz::Expect(split.Text() == whole.Text(), "a split head read other bytes");
    fuzz::Expect(fed.consumed == whole.Consumed(), "a split head consumed other bytes");
    fuzz::Expect(whole.Consumed() == whole.Text().size(), "the head is not what was consumed");
  }
  if (state != ResponseHead::State::Complete) return 0;

  (void)whole.Status();
  (void)whole.Http11();
  (void)whole.ContentLength();
  (void)whole.Chunked();
  (void)whole.RangeStart();
  (void)whole.RangeTotal();
  (void)whole.Header("Content-Type");
  (void)whole.Headers("Content-Disposition");
  (void)transfer::MP_GMT(whole.Text());
  const std::string target = transfer::RedirectTarget(whole, "http://user:pw@a.example/d/f?q");
  std::vector<std::string> jar;
  transfer::RememberCookies(whole, "http://user:pw@a.example/d/f?q", jar);
  for (const std::string& entry : jar)
    fuzz::Expect(entry.substr(0, entry.find('\x01')).find("user:pw") == std::string::npos,
                 "a jar entry's URL keeps the password");
  (void)transfer::CookiesAfterRedirect(target, "http://a.example/d/f", {"x=1"}, jar);
  return 0;
}
