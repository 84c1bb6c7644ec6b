#pragma once

// Undoes the Content-Encoding of a body that was asked for whole: gzip and deflate (zlib or
// raw) through zlib, handed out in blocks as they come, with a bounded buffer. The decoded
// size is bounded by the coded bytes taken: past the first kFreeOutput bytes, at most kMaxRatio
// times as many (no honest file packs tighter; a stream of zeros does, and would fill the disk).
//
//   transfer::BodyDecoder d;
//   if (!d.Start(BodyDecoder::Parse(head.Header("Content-Encoding")))) ... refuse ...
//   d.Feed(wire, [&](std::string_view plain) { return file.Write(plain); });

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace transfer {

class BodyDecoder {
 public:
  enum class Coding { Identity, Gzip, Deflate, Unknown };
  using Sink = std::function<bool(std::string_view)>;

  static constexpr uint64_t kFreeOutput = 4 * 1024 * 1024;
  static constexpr uint64_t kMaxRatio = 200;

  BodyDecoder();
  ~BodyDecoder();
  BodyDecoder(BodyDecoder&&) noexcept;
  BodyDecoder& operator=(BodyDecoder&&) noexcept;

  // The coding a Content-Encoding value names; several codings in a row are Unknown.
  static Coding Parse(const std::optional<std::string>& value);

  bool Start(Coding coding);
  // Decodes the next bytes; false when the data is broken or the sink said stop (Failed()
  // tells which). The sink must not touch this decoder.
  bool Feed(std::string_view in, const Sink& out);
  bool Failed() const { return failed_; }
  // It failed because the decoded bytes outgrew the bound.
  bool TooLarge() const { return tooLarge_; }
  // The coded stream has reached its own end (that of its last gzip member so far): anything
  // short of it is a cut-off file. Bytes after the end that start no further gzip member fail,
  // but for zero bytes to the body's end after the last gzip member (as gzip -d takes them).
  bool Ended() const { return ended_; }
  void Clear();

 private:
  struct Stream;
  std::unique_ptr<Stream> z_;
  bool failed_ = false;
  bool tooLarge_ = false;
  bool ended_ = false;
};

}  // namespace transfer
