#include "transfer/AnswerCoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Coding = transfer::BodyDecoder::Coding;

transfer::ResponseHead Head(const std::string& lines) {
  transfer::ResponseHead h;
  EXPECT_EQ(h.Feed("HTTP/1.1 200 OK\r\n" + lines + "Content-Length: 0\r\n\r\n"),
            transfer::ResponseHead::State::Complete);
  return h;
}

// A file in its own compression is kept as sent; a page compressed on its way is decoded.
TEST(AnswerCoding, KeepsAFileInItsOwnCoding) {
  const struct {
    std::string lines;
    std::string name;
    Coding coding;
  } cases[] = {
      {"Content-Type: application/gzip\r\nContent-Encoding: x-gzip\r\n", "pkg.tar.gz",
       Coding::Identity},
      {"Content-Type: application/x-gzip; charset=binary\r\nContent-Encoding: gzip\r\n", "pkg",
       Coding::Identity},
      {"Content-Type: Application/X-Tar+Gzip\r\nContent-Encoding: gzip\r\n", "pkg",
       Coding::Identity},
      {"Content-Type: application/octet-stream\r\nContent-Encoding: gzip\r\n", "p.TGZ",
       Coding::Identity},
      {"Content-Type: image/svg+xml\r\nContent-Encoding: gzip\r\n", "pic.svgz", Coding::Identity},
      {"Content-Type: application/zlib\r\nContent-Encoding: deflate\r\n", "d", Coding::Identity},
      {"Content-Encoding: deflate\r\n", "d.zz", Coding::Identity},
      // A page gzipped by the server, whatever name it has, is decoded.
      {"Content-Type: text/plain\r\nContent-Encoding: gzip\r\n", "notes.txt", Coding::Gzip},
      {"Content-Type: text/html\r\nContent-Encoding: gzip\r\n", "gz", Coding::Gzip},
      {"Content-Type: text/html\r\nContent-Encoding: gzip\r\n", ".gz", Coding::Gzip},
      // The coding and the format must be the same one.
      {"Content-Type: application/gzip\r\nContent-Encoding: deflate\r\n", "a.gz", Coding::Deflate},
      {"Content-Type: application/zlib\r\nContent-Encoding: gzip\r\n", "a.zz", Coding::Gzip},
      {"Content-Type: application/gzip\r\nContent-Encoding: br\r\n", "a.gz", Coding::Unknown},
      {"Content-Type: application/gzip\r\n", "a.gz", Coding::Identity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines + c.name);
    EXPECT_EQ(transfer::AnswerCoding(Head(c.lines), c.name), c.coding);
  }
}

}  // namespace
