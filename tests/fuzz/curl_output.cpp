// What curl prints: its progress meter while a download runs, its header output of a probe.
#include <string>

#include "FuzzSupport.h"
#include "transfer/CurlAnswer.h"
#include "transfer/curlTimer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Bytes(data, size);
  const CurlProgress p = curlTimer::Parse(text);
  fuzz::Expect(p.percent >= 0 && p.percent <= 100, "a percentage out of range");
  for (bool tunnel : {false, true})
    for (const transfer::ResponseHead& head : transfer::CurlAnswers(text, tunnel)) {
      (void)head.Status();
      (void)head.ContentLength();
      (void)head.Header("Location");
    }
  for (bool tunnel : {false, true})
    if (const auto head = transfer::CurlLastAnswer(text, tunnel))
      (void)head->RangeFits(40, 100, tunnel);
  return 0;
}
