#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

class QStringDecoder;

namespace pf {

// Reads a text file line by line. A line ends at CR, LF or CR LF (mixed in one file too);
// the line end is not part of the line, and a final line end gives no extra empty line.
// A UTF-8 byte-order mark at the start is skipped. Without an encoding the bytes come
// through unchanged; with one they are converted to UTF-8 on the way.
class TextInputStream {
 public:
  // nullptr when the file cannot be opened; `error` then receives the errno value.
  static std::unique_ptr<TextInputStream> Open(const FolderItem& file, int* error = nullptr);

  ~TextInputStream();
  TextInputStream(const TextInputStream&) = delete;
  TextInputStream& operator=(const TextInputStream&) = delete;

  // An encoding by its Internet name ("Shift_JIS", "EUC-JP", "UTF-16"); "" for raw bytes.
  // False when the name is unknown (the stream stays as it was). Set it before reading.
  bool SetEncoding(std::string_view charset);

  std::string ReadLine();
  // The rest of the file, line ends included.
  std::string ReadAll();
  // True when nothing is left to read.
  bool Eof();
  void Close();

  int LastErrorCode() const { return lastError_; }

 private:
  explicit TextInputStream(int fd);
  // Reads the next block into pending_; false at the end of the file or on an error.
  bool Fill();

  int fd_ = -1;
  int lastError_ = 0;
  bool atEnd_ = false;
  bool started_ = false;
  // The previous line ended in CR: an LF that follows belongs to it.
  bool dropLf_ = false;
  std::string pending_;
  size_t cursor_ = 0;
  std::unique_ptr<QStringDecoder> decoder_;
};

}  // namespace pf
