/*
 * Steps through size line, chunk data and line end as a state machine, passing over data in runs
 * instead of single bytes. Feed returns how far it got, while state_, remaining_ and digits_ carry
 * an unfinished chunk into the next call. Done and Failed use no more input until Clear.
 */
#include "transfer/ChunkedDecoder.h"

#include "http/Ascii.h"

namespace transfer {

void ChunkedDecoder::Clear() {
  state_ = State::Size;
  remaining_ = 0;
  digits_ = 0;
}

std::size_t ChunkedDecoder::Feed(std::string_view in, const Sink& out) {
  std::size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    switch (state_) {
      case State::Size:
        if (http::ascii::IsHex(c)) {
          // 15 hex digits already exceed any file; more is garbage, not a size.
          if (++digits_ > 15) return state_ = State::Failed, i;
          // Digits accumulate left to right: "1A" gives 1, then 1 * 16 + 10 = 26.
          remaining_ = remaining_ * 16 + http::ascii::HexValue(c);
          ++i;
        } else if (digits_ == 0) {
          return state_ = State::Failed, i;
        } else if (c == '\r') {
          state_ = State::SizeLf;
          ++i;
        } else if (c == '\n') {
          // The LF stays unread so that SizeLf takes it on the next pass.
          state_ = State::SizeLf;
        } else {
          state_ = State::Extension;  // ";name=value" or blanks: skipped
          ++i;
        }
        break;
      case State::Extension:
        if (c == '\r') state_ = State::SizeLf;
        if (c != '\n') {
          ++i;
          break;
        }
        state_ = State::SizeLf;
        [[fallthrough]];
      case State::SizeLf:
        if (in[i] != '\n') return state_ = State::Failed, i;
        ++i;
        // Only digits_ needs a reset: remaining_ holds the new size and counts down to 0 before
        // the next size line.
        digits_ = 0;
        if (remaining_ == 0) return state_ = State::Done, i;
        state_ = State::Data;
        break;
      case State::Data: {
        const std::size_t n = static_cast<std::size_t>(
            std::min<int64_t>(remaining_, static_cast<int64_t>(in.size() - i)));
        remaining_ -= static_cast<int64_t>(n);
        // Set before the sink runs, because the decoder may be gone afterwards.
        if (remaining_ == 0) state_ = State::DataCr;
        // The sink may destroy this decoder: nothing of it is touched after a stop.
        if (!out(in.substr(i, n))) return i + n;
        i += n;
        break;
      }
      case State::DataCr:
        if (c == '\r') {
          state_ = State::DataLf;
          ++i;
          break;
        }
        state_ = State::DataLf;  // a bare LF after the data is tolerated
        [[fallthrough]];
      case State::DataLf:
        if (in[i] != '\n') return state_ = State::Failed, i;
        ++i;
        state_ = State::Size;
        break;
      case State::Done:
      case State::Failed:
        return i;
    }
  }
  return i;
}

}  // namespace transfer
