#include <gtest/gtest.h>

#include <string>

#include "support/Deflated.h"
#include "transfer/BodyDecoder.h"

namespace {

using transfer::BodyDecoder;

// A body arrives in reads of any size, the first one too: a "deflate" body without the zlib
// header is only known for raw after its first bytes, which must not be lost.
TEST(BodyDecoder, DecodesWhateverTheReadsAre) {
  const std::string plain = "<html>" + std::string(300, 'q') + "</html>\n";
  const struct {
    const char* coding;
    int windowBits;
  } cases[] = {{"deflate", 15}, {"deflate", -15}, {"gzip", 15 + 16}};
  for (const auto& c : cases) {
    const std::string body = test::Deflated(plain, c.windowBits);
    for (std::size_t first = 1; first <= body.size(); first += first < 8 ? 1 : 13) {
      SCOPED_TRACE(std::string(c.coding) + " " + std::to_string(c.windowBits) + " first read " +
                   std::to_string(first));
      BodyDecoder d;
      ASSERT_TRUE(d.Start(BodyDecoder::Parse(std::string(c.coding))));
      std::string out;
      const auto sink = [&](std::string_view s) {
        out.append(s);
        return true;
      };
      EXPECT_TRUE(d.Feed(std::string_view(body).substr(0, first), sink));
      for (std::size_t at = first; at < body.size(); at += 2)
        EXPECT_TRUE(d.Feed(std::string_view(body).substr(at, 2), sink));
      EXPECT_FALSE(d.Failed());
      EXPECT_EQ(out, plain);
    }
  }
}

// A stream packed tighter than any honest file stops once past the first 4 MiB; a text that
// packs well but honestly decodes whole.
TEST(BodyDecoder, BoundsWhatAStreamMayDecodeTo) {
  std::string text;
  for (unsigned i = 0; text.size() < 6u << 20; ++i) text += std::to_string(i * 2654435761u) + ' ';
  const struct {
    std::string plain;
    bool tooLarge;
  } cases[] = {{std::string(32u << 20, '\0'), true}, {text, false}};
  for (const auto& c : cases) {
    const std::string body = test::Deflated(c.plain, 15 + 16);
    BodyDecoder d;
    ASSERT_TRUE(d.Start(BodyDecoder::Coding::Gzip));
    std::size_t out = 0;
    bool go = true;
    for (std::size_t at = 0; go && at < body.size(); at += 4096)
      go = d.Feed(std::string_view(body).substr(at, 4096), [&](std::string_view s) {
        out += s.size();
        return true;
      });
    EXPECT_EQ(d.TooLarge(), c.tooLarge);
    EXPECT_EQ(d.Failed(), c.tooLarge);
    if (c.tooLarge) {
      EXPECT_GT(out, BodyDecoder::kFreeOutput - 64 * 1024);
      EXPECT_LE(out, BodyDecoder::kFreeOutput + 64 * 1024);
    } else {
      EXPECT_EQ(out, c.plain.size());
    }
  }
}

}  // namespace
