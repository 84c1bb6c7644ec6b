/*
 * Fill reads the file in blocks, decodes them if an encoding is set, and appends the text to
 * pending_, where cursor_ marks the first unread byte. Eof, ReadLine and ReadAll take text from
 * there and call Fill for more. Eof does more than answer: it may read a block and skip a line
 * feed or a byte order mark, and both readers run it first. An I/O error ends the text like a
 * normal end, with its errno in lastError_.
 */
#include "platform/io/TextInputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <cerrno>

#include "platform/io/FileCopy.h"

namespace pf {

std::unique_ptr<TextInputStream> TextInputStream::Open(const FolderItem& file, int* error) {
  int fd = -1;
  const int e =
      file.IsNil() ? EINVAL : io::OpenRegularFile(file.NativePath(), O_RDONLY | O_CLOEXEC, fd);
  if (error) *error = e;
  if (e != 0) return nullptr;
  return std::unique_ptr<TextInputStream>(new TextInputStream(fd));
}

TextInputStream::TextInputStream(int fd) : fd_(fd) {}

TextInputStream::~TextInputStream() {
  Close();
}

// An unknown charset returns false and keeps the decoder in use. The choice affects only blocks
// read afterwards, so it belongs before the first read.
bool TextInputStream::SetEncoding(std::string_view charset) {
  if (charset.empty()) {
    decoder_.reset();
    return true;
  }
  std::string name(charset);
  auto decoder = std::make_unique<QStringDecoder>(name.c_str());
  if (!decoder->isValid()) return false;
  decoder_ = std::move(decoder);
  return true;
}

bool TextInputStream::Fill() {
  if (fd_ < 0 || atEnd_) return false;
  char block[64 * 1024];
  ssize_t n;
  do {
    n = read(fd_, block, sizeof block);
  } while (n < 0 && errno == EINTR);
  if (n < 0) lastError_ = errno;
  // Read text is dropped here, so any index into pending_ that a caller holds is stale after Fill.
  if (cursor_ > 0) {
    pending_.erase(0, cursor_);
    cursor_ = 0;
  }
  size_t before = pending_.size();
  if (n <= 0) {
    atEnd_ = true;
    if (decoder_) {
      // Flush what a stateful decoder still holds (an incomplete sequence turns into U+FFFD).
      QString tail = decoder_->decode(QByteArrayView());
      pending_ += tail.toStdString();
    }
    return pending_.size() > before;
  }
  if (decoder_) {
    // The decoder keeps a character split between two blocks until its remaining bytes arrive, so
    // a block can add less text than it holds; toStdString turns the result into UTF-8.
    QString text = decoder_->decode(QByteArrayView(block, n));
    pending_ += text.toStdString();
  } else {
    pending_.append(block, static_cast<size_t>(n));
  }
  if (!started_ && pending_.size() >= 3) {
    started_ = true;
    if (pending_.compare(0, 3, "\xEF\xBB\xBF") == 0) pending_.erase(0, 3);
  }
  return true;
}

bool TextInputStream::Eof() {
  for (;;) {
    // With "a\r" at the end of one block and "\nb" in the next, this skips the "\n"; without it an
    // empty line would appear between "a" and "b".
    if (dropLf_ && cursor_ < pending_.size()) {
      dropLf_ = false;
      if (pending_[cursor_] == '\n') ++cursor_;
    }
    if (cursor_ < pending_.size()) return false;
    if (!Fill()) {
      // A file shorter than a BOM never reached the check in Fill.
      if (!started_) {
        started_ = true;
        if (pending_.compare(cursor_, std::string::npos, "\xEF\xBB\xBF") == 0) cursor_ += 3;
      }
      return cursor_ >= pending_.size();
    }
  }
}

// An empty result is either a blank line or the end of the text, and only Eof tells them apart.
std::string TextInputStream::ReadLine() {
  if (Eof()) return {};
  size_t searchFrom = cursor_;
  for (;;) {
    size_t end = pending_.find_first_of("\r\n", searchFrom);
    if (end != std::string::npos) {
      std::string line = pending_.substr(cursor_, end - cursor_);
      cursor_ = end + 1;
      if (pending_[end] == '\r') {
        if (cursor_ < pending_.size()) {
          if (pending_[cursor_] == '\n') ++cursor_;
        } else {
          dropLf_ = true;  // the LF, if any, is in the next block
        }
      }
      return line;
    }
    size_t scanned = pending_.size() - cursor_;
    if (!Fill()) {
      std::string line = pending_.substr(cursor_);
      cursor_ = pending_.size();
      return line;
    }
    // With cursor_ at 10 and 15 bytes pending, 5 were scanned; Fill sets cursor_ to 0, so the
    // search resumes at 5 instead of rescanning a long line.
    searchFrom = cursor_ + scanned;  // Fill moved the unread text to the front
  }
}

// Line ends are kept as they are, unlike in ReadLine.
std::string TextInputStream::ReadAll() {
  if (Eof()) return {};
  while (Fill()) {
  }
  std::string rest = pending_.substr(cursor_);
  cursor_ = pending_.size();
  return rest;
}

// Text already in pending_ can still be read afterwards, but Fill adds no more.
void TextInputStream::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace pf
