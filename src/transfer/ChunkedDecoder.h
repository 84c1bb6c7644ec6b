#pragma once

// Incremental decoder of the chunked transfer coding. It keeps its place across reads, so a
// size line, a chunk or a line end may be split anywhere; decoded data is handed out as views
// into the input, never copied. The sink answers false to stop at once: it failed, or it reset
// or deleted the owner of this decoder, which is then not touched again.
//
//   transfer::ChunkedDecoder dec;
//   dec.Feed(socket.Peek(), [&](std::string_view data) { return file.Write(data); });
//   if (dec.Done()) ...   // the last chunk (size 0) has been read; trailers are not waited for
//   if (dec.Failed()) ... // not chunked coding

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace transfer {

class ChunkedDecoder {
 public:
  using Sink = std::function<bool(std::string_view)>;

  // Decodes `in`; returns the bytes used (less than in.size() once done, failed or stopped).
  std::size_t Feed(std::string_view in, const Sink& out);
  bool Done() const { return state_ == State::Done; }
  bool Failed() const { return state_ == State::Failed; }
  void Clear();

 private:
  enum class State { Size, Extension, SizeLf, Data, DataCr, DataLf, Done, Failed };
  State state_ = State::Size;
  int64_t remaining_ = 0;
  int digits_ = 0;
};

}  // namespace transfer
