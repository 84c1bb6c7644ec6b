#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

namespace pf {

// Writes a text file, buffered. Bytes are written unchanged: no encoding is applied and no
// byte-order mark is added. WriteLine ends each line with Delimiter(), LF unless changed;
// every writer and reader of the system's text files agrees on that default. A symbolic link
// as the file, dangling or not, is refused (ELOOP).
class TextOutputStream {
 public:
  // A new, empty file (an existing one is truncated). `ownerOnly` gives it mode 0600 before
  // any byte is written. nullptr when it cannot be opened; `error` receives the errno value.
  static std::unique_ptr<TextOutputStream> Create(const FolderItem& file, bool ownerOnly = false,
                                                  int* error = nullptr);
  // Opens for appending, creating the file when it is missing. `ownerOnly` gives it mode 0600,
  // a file that existed too, before any byte is written.
  static std::unique_ptr<TextOutputStream> Append(const FolderItem& file, bool ownerOnly = false,
                                                  int* error = nullptr);

  ~TextOutputStream();
  TextOutputStream(const TextOutputStream&) = delete;
  TextOutputStream& operator=(const TextOutputStream&) = delete;

  const std::string& Delimiter() const { return delimiter_; }
  void SetDelimiter(std::string delimiter) { delimiter_ = std::move(delimiter); }

  bool Write(std::string_view text);
  bool WriteLine(std::string_view text);
  bool Flush();
  // False when buffered text could not be written. Later calls do nothing.
  bool Close();

  int LastErrorCode() const { return lastError_; }

 private:
  explicit TextOutputStream(int fd) : fd_(fd) {}
  static std::unique_ptr<TextOutputStream> OpenWith(const FolderItem& file, int flags,
                                                    bool ownerOnly, int* error);

  static constexpr size_t kBufferSize = 64 * 1024;

  int fd_ = -1;
  int lastError_ = 0;
  std::string delimiter_ = "\n";
  std::string buffer_;
};

}  // namespace pf
