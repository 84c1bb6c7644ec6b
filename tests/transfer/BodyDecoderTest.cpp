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

// A gzip body of several members (RFC 1952: joined files, bgzip) is every member decoded,
// whatever the reads are; what follows the last member must be a member too or zero bytes to
// the end, and a body cut inside a later member is not whole.
TEST(BodyDecoder, DecodesEveryGzipMember) {
  const std::string a = "first " + std::string(5000, 'a'), b = "second " + std::string(7000, 'b');
  const std::string two = test::Deflated(a) + test::Deflated(b);
  const struct {
    const char* what;
    std::string body;
    bool ok;
    bool ended;
    std::string plain;
  } cases[] = {
      {"two members", two, true, true, a + b},
      {"three members", two + test::Deflated(a), true, true, a + b + a},
      {"an empty member between", test::Deflated(a) + test::Deflated("") + test::Deflated(b), true,
       true, a + b},
      {"cut inside the second", two.substr(0, two.size() - 9), true, false, ""},
      {"bytes that are no member", test::Deflated(a) + "junk", false, true, ""},
      {"zero bytes after the last member", two + std::string(8, '\0'), true, true, a + b},
      {"a byte after the zero bytes", two + std::string(8, '\0') + "x", false, true, ""},
      {"a member after zero bytes", test::Deflated(a) + std::string(3, '\0') + test::Deflated(b),
       false, true, ""},
      {"zero bytes after a zlib stream", test::Deflated(a, 15) + std::string(8, '\0'), false, true,
       ""},
      {"a zlib stream after a member", test::Deflated(a) + test::Deflated(b, 15), false, true, ""},
      {"bytes after a zlib stream", test::Deflated(a, 15) + test::Deflated(b), false, true, ""},
  };
  for (const auto& c : cases) {
    for (const std::size_t read : {std::size_t{1}, std::size_t{7}, c.body.size()}) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(read));
      BodyDecoder d;
      ASSERT_TRUE(d.Start(BodyDecoder::Coding::Gzip));
      std::string out;
      bool go = true;
      for (std::size_t at = 0; go && at < c.body.size(); at += read)
        go = d.Feed(std::string_view(c.body).substr(at, read), [&](std::string_view s) {
          out.append(s);
          return true;
        });
      EXPECT_EQ(go, c.ok);
      EXPECT_EQ(d.Failed(), !c.ok);
      if (c.ok) {
        EXPECT_EQ(d.Ended(), c.ended);
      }
      if (c.ok && c.ended) {
        EXPECT_EQ(out, c.plain);
      }
    }
  }
}

// The bound counts the members together: many small members that each pack tight stop too.
TEST(BodyDecoder, BoundsTheMembersTogether) {
  const std::string member = test::Deflated(std::string(1u << 20, '\0'));
  BodyDecoder d;
  ASSERT_TRUE(d.Start(BodyDecoder::Coding::Gzip));
  std::size_t out = 0;
  bool go = true;
  for (int k = 0; go && k < 32; ++k)
    go = d.Feed(member, [&](std::string_view s) {
      out += s.size();
      return true;
    });
  EXPECT_FALSE(go);
  EXPECT_TRUE(d.TooLarge());
  EXPECT_LE(out, BodyDecoder::kFreeOutput + 64 * 1024);
}

}  // namespace
