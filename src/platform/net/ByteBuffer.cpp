/*
 * Keeps the unread bytes between head_ and tail_; Reserve may move them, which invalidates earlier
 * pointers and views.
 */
#include "platform/net/ByteBuffer.h"

#include <algorithm>
#include <cstring>

namespace pf {

char* ByteBuffer::Reserve(std::size_t n) {
  if (tail_ + n <= capacity_) return data_.get() + tail_;
  const std::size_t used = Size();
  // With capacity 65536, head_ 60000 and tail_ 65000, asking for 4096 slides 5000 bytes to the
  // front instead of allocating.
  if (used + n <= capacity_ && head_ > 0) {
    std::memmove(data_.get(), data_.get() + head_, used);
  } else {
    const std::size_t capacity = std::max({capacity_ * 2, used + n, std::size_t{64 * 1024}});
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (used > 0) std::memcpy(grown.get(), data_.get() + head_, used);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  head_ = 0;
  tail_ = used;
  return data_.get() + tail_;
}

void ByteBuffer::Consume(std::size_t n) {
  head_ += std::min(n, Size());
  if (head_ == tail_) head_ = tail_ = 0;
}

}  // namespace pf
