#include "transfer/BodyDecoder.h"

#include <zlib.h>

#include "platform/text/Bytes.h"

namespace transfer {

namespace {

// A zlib header shows within two bytes; a stream that gave no output this far into it is
// taken as it is, not restarted raw, so that the kept bytes stay bounded.
constexpr std::size_t kMaxKept = 1 << 20;

}  // namespace

struct BodyDecoder::Stream {
  z_stream z{};
  bool raw = false;
  bool triedRaw = false;
  // A gzip body may hold several members (RFC 1952, joined files): each starts afresh.
  bool gzip = false;
  bool started = false;
  // Zero bytes after the last gzip member (a block-padded copy, as tapes and some servers
  // write it) end the body; nothing else may follow them.
  bool padding = false;
  // The coded and decoded bytes of the members before the current one, for the bound.
  uint64_t inBefore = 0;
  uint64_t outBefore = 0;
  // The bytes of a "deflate" body until it has shown whether it has the zlib header: a raw
  // stream restarts from its first byte, whatever reads the bytes came in.
  std::string kept;
  std::string out = std::string(64 * 1024, '\0');
  ~Stream() { inflateEnd(&z); }
};

BodyDecoder::BodyDecoder() = default;
BodyDecoder::~BodyDecoder() = default;
BodyDecoder::BodyDecoder(BodyDecoder&&) noexcept = default;
BodyDecoder& BodyDecoder::operator=(BodyDecoder&&) noexcept = default;

BodyDecoder::Coding BodyDecoder::Parse(const std::optional<std::string>& value) {
  if (!value) return Coding::Identity;
  const std::string v = pf::Trim(*value);
  if (v.empty() || pf::TextEq(v, "identity")) return Coding::Identity;
  if (pf::TextEq(v, "gzip") || pf::TextEq(v, "x-gzip")) return Coding::Gzip;
  if (pf::TextEq(v, "deflate")) return Coding::Deflate;
  return Coding::Unknown;
}

void BodyDecoder::Clear() {
  z_.reset();
  failed_ = tooLarge_ = ended_ = false;
}

bool BodyDecoder::Start(Coding coding) {
  Clear();
  if (coding == Coding::Identity) return true;
  if (coding == Coding::Unknown) return false;
  z_ = std::make_unique<Stream>();
  // 15 + 32: a zlib or a gzip stream, told apart by its header.
  if (inflateInit2(&z_->z, 15 + 32) != Z_OK) {
    z_.reset();
    return false;
  }
  z_->triedRaw = coding == Coding::Gzip;
  return true;
}

bool BodyDecoder::Feed(std::string_view in, const Sink& out) {
  if (!z_) return out(in);
  if (failed_) return false;
  if (in.empty()) return true;
  z_stream& z = z_->z;
  if (!z_->started) {
    z_->started = true;
    z_->gzip = static_cast<unsigned char>(in.front()) == 0x1f;
  }
  if (!z_->triedRaw) {
    if (z.total_out == 0 && z_->kept.size() < kMaxKept) {
      z_->kept.append(in);
    } else {
      // Output came, or a stream this long without any: it is no raw stream.
      z_->triedRaw = true;
      z_->kept = std::string();
    }
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  while (z.avail_in > 0) {
    if (ended_ && z_->gzip && (z_->padding || *z.next_in == 0)) {
      z_->padding = true;
      const std::string_view rest(reinterpret_cast<const char*>(z.next_in), z.avail_in);
      if (rest.find_first_not_of('\0') != std::string_view::npos) return failed_ = true, false;
      z.avail_in = 0;
      break;
    }
    if (ended_) {
      // Only another gzip member may follow a member; anything else is not the file's.
      if (!z_->gzip || *z.next_in != 0x1f) return failed_ = true, false;
      z_->inBefore += z.total_in;
      z_->outBefore += z.total_out;
      z_->triedRaw = true;  // a stream that ended is none to read again raw
      z_->kept = std::string();
      if (inflateReset(&z) != Z_OK) return failed_ = true, false;
      ended_ = false;
    }
    z.next_out = reinterpret_cast<Bytef*>(z_->out.data());
    z.avail_out = static_cast<uInt>(z_->out.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_DATA_ERROR && !z_->triedRaw && z.total_out == 0) {
      // "deflate" sent as a raw stream, as some servers do: again from its first byte.
      z_->triedRaw = true;
      z_->gzip = false;
      inflateEnd(&z);
      z = z_stream{};
      if (inflateInit2(&z, -15) != Z_OK) return failed_ = true, false;
      z.next_in = reinterpret_cast<Bytef*>(z_->kept.data());
      z.avail_in = static_cast<uInt>(z_->kept.size());
      continue;
    }
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return failed_ = true, false;
    const std::size_t n = z_->out.size() - z.avail_out;
    // Checked before the block goes out: at most one block is written past the bound, which
    // counts every member.
    const uint64_t totalOut = z_->outBefore + z.total_out;
    if (totalOut > kFreeOutput && totalOut > kMaxRatio * (z_->inBefore + z.total_in))
      return tooLarge_ = failed_ = true, false;
    if (rc == Z_STREAM_END) ended_ = true;
    if (n > 0 && !out(std::string_view(z_->out.data(), n))) return false;
    if (rc == Z_BUF_ERROR && n == 0) break;
  }
  return true;
}

}  // namespace transfer
