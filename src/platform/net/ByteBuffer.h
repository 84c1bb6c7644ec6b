#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace pf {

// Receive buffer of a socket: one growing block that is reused across reads, with a consumed
// prefix so that taking the front never moves the rest. Storage is left uninitialised.
class ByteBuffer {
 public:
  // Room for at least `n` more bytes at the end; fill it, then Commit what was written.
  char* Reserve(std::size_t n);
  void Commit(std::size_t n) { tail_ += n; }

  std::string_view View() const { return {data_.get() + head_, tail_ - head_}; }
  std::size_t Size() const { return tail_ - head_; }
  bool Empty() const { return tail_ == head_; }
  void Consume(std::size_t n);
  void Clear() { head_ = tail_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
};

}  // namespace pf
