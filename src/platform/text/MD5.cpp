/*
 * Wraps Qt's hash object as an incremental digest and builds the one-shot functions and the
 * hexadecimal forms on top of it.
 */
#include "platform/text/MD5.h"

#include <QCryptographicHash>

namespace pf {

struct MD5Digest::State {
  QCryptographicHash hash{QCryptographicHash::Md5};
};

MD5Digest::MD5Digest() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it.
MD5Digest::~MD5Digest() = default;

void MD5Digest::Process(std::string_view block) {
  state_->hash.addData(QByteArrayView(block.data(), static_cast<qsizetype>(block.size())));
}

std::string MD5Digest::Value() const {
  QByteArray v = state_->hash.result();
  return std::string(v.constData(), static_cast<size_t>(v.size()));
}

std::string MD5Digest::HexValue() const {
  return EncodeHex(Value());
}

void MD5Digest::Clear() {
  state_->hash.reset();
}

std::string MD5(std::string_view data) {
  MD5Digest d;
  d.Process(data);
  return d.Value();
}

std::string MD5Hex(std::string_view data) {
  return EncodeHex(MD5(data));
}

std::string EncodeHex(std::string_view bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // A plain char may be signed, and a byte such as 0x9F would then give a negative index. As
    // unsigned it yields the digits 9 and f.
    auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

}  // namespace pf
