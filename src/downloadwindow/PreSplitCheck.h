#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The check before a split that the server honours byte ranges: a second probe asks for
// kSampleLength bytes from kProbeOffset on, and only an answer that sends exactly that part
// lets the item be split.
namespace PreSplitCheck {

inline constexpr int64_t kProbeOffset = 10240;
// The bytes the range probe asks for, as many as a body sample holds.
inline constexpr int64_t kSampleLength = 200;

// The body bytes of a probe's first read: the text after the first blank line of the header
// text up to the next one, at most 200 bytes; "" when no body came with the head.
std::string BodySample(std::string_view headerText);

// The probe's final answer (after any redirect answers in `headerText`) is a 206 whose
// Content-Range starts at kProbeOffset, agrees with its length and has the total `fileSize`;
// the bounded part asked for must bring its kSampleLength bytes after its head. A 200, a
// range that starts elsewhere, another total or a part without its bytes mean the server
// does not give parts of this file.
bool RangeHonoured(std::string_view headerText, double fileSize);

}  // namespace PreSplitCheck
