#pragma once

// The head of one HTTP answer (status line and header lines up to the empty line), as every
// transfer socket reads it. Reads are gathered until the head is complete, then parsed once;
// header fields are found by their whole names, letter case ignored.
//
//   transfer::ResponseHead head;
//   switch (head.Feed(socket.Peek())) {   // consumes only the bytes of the head
//     case ResponseHead::State::Incomplete: socket.Skip(all); return;
//     case ResponseHead::State::NotHttp:    ... error 5 ...
//     case ResponseHead::State::Complete:   socket.Skip(head.Consumed()); ... body follows ...
//   }

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

class ResponseHead {
 public:
  // NotHttp: not an HTTP head, one holding a NUL byte, or one whose framing contradicts itself.
  enum class State { Incomplete, Complete, NotHttp, TooLarge };

  // Heads beyond this are refused: no server needs them and the buffer must stay bounded.
  static constexpr std::size_t kMaxHeadBytes = 256 * 1024;

  // Takes the next bytes of the answer. Consumed() tells how many of them belonged to the
  // head (all of them while Incomplete); the rest is body.
  State Feed(std::string_view data);
  std::size_t Consumed() const { return consumed_; }
  State Current() const { return state_; }
  void Clear();

  // The head as received, status line to the empty line included.
  const std::string& Text() const { return text_; }
  int Status() const { return status_; }   // 0 when the status line has no number
  bool Http11() const { return http11_; }  // the status line begins "HTTP/1.1"

  std::optional<std::string> Header(std::string_view name) const;
  std::vector<std::string> Headers(std::string_view name) const;

  // Content-Length as a number, -1 when missing or not a plain decimal number.
  int64_t ContentLength() const;
  // "Transfer-Encoding" names chunked as its last coding.
  bool Chunked() const;
  // Content-Range "bytes a-b/total": a and total (-1 when "*" or unreadable).
  int64_t RangeStart() const;
  int64_t RangeEnd() const;  // b of "bytes a-b/total", -1 when unreadable
  int64_t RangeTotal() const;
  // Whether a 206's Content-Range holds the bytes asked for from `first`: it starts there, is
  // well formed, agrees with Content-Length (unless chunked) and belongs to a file of `total`
  // bytes (not checked when `total` < 0); `toEnd`: the range asked for runs to the file's end.
  // A range whose end cannot be read is judged by its start and total alone.
  bool RangeFits(int64_t first, double total, bool toEnd) const;
  // Whether a 206 names the range RangeFits asks for but its Content-Length is shorter: a part
  // whose body stops before its end.
  bool RangeCutShort(int64_t first, double total, bool toEnd) const;
  // Whether a 206 answer to a request for a file from byte `from` to its end holds that part.
  // `asked`: a Range was sent; without one (`from` 0) a part that says where it starts must
  // still be the file's start. A part whose start and end can be read runs to the end of a file
  // of `total` bytes (not checked when `total` < 0).
  bool RestFits(int64_t from, double total, bool asked) const;
  // Whether a 416 to a request from byte `have` says that those bytes are the whole file: by
  // its "bytes */N", else by `knownTotal`, the length an earlier answer gave (-1: none).
  bool RefusalMeansComplete(int64_t have, double knownTotal) const;
  // What an If-Range may name this answer's file by: its strong ETag, else its Last-Modified;
  // "" when it has neither (a weak tag never matches a range).
  std::string Validator() const;

 private:
  void Parse();
  bool LengthsDisagree() const;
  bool FieldLinesWellFormed() const;

  std::string text_;
  std::size_t consumed_ = 0;
  State state_ = State::Incomplete;
  int status_ = 0;
  bool http11_ = false;
};

// Leading decimal digits of `text` after blanks, -1 without any (or on overflow).
int64_t ParseDecimal(std::string_view text);

}  // namespace transfer
