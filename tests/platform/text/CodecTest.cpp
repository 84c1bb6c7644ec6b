/*
 * Checks digests, Base64, URL and HTML codecs and time zone offsets against known values. Encoders
 * and decoders are pinned to literal text on both sides, so a matching error in the two directions
 * cannot cancel out. Incremental digests must agree with the one-shot results however the input is
 * cut. Malformed input to the URL and HTML decoders has to come back unchanged, apart from numeric
 * references to impossible characters, which turn into U+FFFD.
 */
#include <gtest/gtest.h>

#include "platform/text/Base64.h"
#include "platform/text/CRC32.h"
#include "platform/text/GmtOffset.h"
#include "platform/text/HtmlEntities.h"
#include "platform/text/MD5.h"
#include "platform/text/UrlCodec.h"

namespace {

TEST(Digests, Md5StandardVectors) {
  struct Case {
    std::string data, hex;
  };
  // The last vector has 80 bytes, more than one 64-byte MD5 block, so it also covers carrying
  // state from block to block.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pf::MD5Hex(c.data), c.hex);
    EXPECT_EQ(pf::MD5(c.data).size(), 16u);
  }
  // The flag selects upper-case hex digits.
  EXPECT_EQ(pf::EncodeHex(pf::MD5(""), true), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(Digests, Md5IncrementalMatchesOneShotAndClears) {
  pf::MD5Digest d;
  d.Process("message ");
  // An empty piece must leave the digest as it is.
  d.Process("");
  d.Process("digest");
  EXPECT_EQ(d.HexValue(), "f96b697d7cb7938d525a2f31aaf161d0");
  // Clear makes the object usable for a new message; without it "abc" would be added to the
  // earlier text.
  d.Clear();
  d.Process("abc");
  EXPECT_EQ(d.HexValue(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Digests, Crc32VectorsAndRunningValue) {
  EXPECT_EQ(pf::CRC32(""), 0u);
  EXPECT_EQ(pf::CRC32("123456789"), 0xCBF43926u);
  EXPECT_EQ(pf::CRC32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // Continued over uneven blocks, as a file is read.
  const std::string data = "The quick brown fox jumps over the lazy dog";
  // The text has 43 bytes: block 43 takes it in one call, 10 leaves a last piece of 3 bytes, and 1
  // makes 43 calls.
  for (size_t block : {1u, 7u, 10u, 43u}) {
    // The chain starts from 0, which is also the CRC of empty text.
    uint32_t running = 0;
    for (size_t at = 0; at < data.size(); at += block)
      running = pf::CRC_32OfStrContMBS(std::string_view(data).substr(at, block), running);
    EXPECT_EQ(running, 0x414FA339u) << "block " << block;
  }
  EXPECT_EQ(pf::CRC32Text(0xCBF43926u), "CBF43926");
  // Small values are padded with zeros to eight digits.
  EXPECT_EQ(pf::CRC32Text(0xAu), "0000000A");
  EXPECT_EQ(pf::CRC32Text(0), "00000000");
}

TEST(Base64, Rfc4648VectorsBothWays) {
  // The last case reaches both "/" and "+", and its explicit length keeps the leading zero byte
  // from ending the string.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(pf::EncodeBase64MBS(plain, 100, ""), coded);
    EXPECT_EQ(pf::DecodeBase64MBS(coded), plain);
  }
}

TEST(Base64, LineBreaksAndLenientDecoding) {
  const std::string creds(75, 'x');  // the longest credentials the request builders send
  // 75 bytes make 25 groups of three and so 100 characters, which just fills one line.
  EXPECT_EQ(pf::EncodeBase64MBS(creds, 100, "").size(), 100u);
  // The break goes between lines only; none follows the last one.
  EXPECT_EQ(pf::EncodeBase64MBS("foobar", 4, "\r\n"), "Zm9v\r\nYmFy");
  EXPECT_EQ(pf::EncodeBase64MBS("foob", 4, "\r\n"), "Zm9v\r\nYg==");
  EXPECT_EQ(pf::DecodeBase64MBS("Zm9v\r\nYmFy"), "foobar");
  // Missing "=" padding is accepted.
  EXPECT_EQ(pf::DecodeBase64MBS("Zm9vYg"), "foob");
  // "-" and "_" of the URL-safe alphabet are read as "+" and "/".
  EXPECT_EQ(pf::DecodeBase64MBS("AP_-"), std::string("\x00\xFF\xFE", 3));
}

// In mode 1 "%20" stays because two hex digits follow the "%", while the "%" of "%zz" is escaped
// to "%25".
TEST(Url, EncodeKeepsTheNamedBytes) {
  EXPECT_EQ(pf::EncodingToURLMBS("a-b._*~ /:?"), "a-b._*%7E%20%2F%3A%3F");
  EXPECT_EQ(pf::EncodingToURLMBS("日"), "%E6%97%A5");
  EXPECT_EQ(pf::EncodingToURLMBS(std::string("\x00", 1)), "%00");
  // Mode 1 keeps the structure of a URL and existing escapes.
  EXPECT_EQ(pf::EncodingToURLMBS("host:8080***a b%20c%zz!$&'()+,;=@~/", 1),
            "host:8080***a%20b%20c%25zz!$&'()+,;=@%7E%2F");
  EXPECT_EQ(pf::EncodingToURLMBS("a b", 0), "a%20b");
}

TEST(Url, DecodeLeavesMalformedEscapes) {
  // "+" stays a plus sign and is not read as a space; hex digits count in either case.
  EXPECT_EQ(pf::DecodingFromURLMBS("%E6%97%a5+x"), "日+x");
  EXPECT_EQ(pf::DecodingFromURLMBS("100%zz%"), "100%zz%");
  EXPECT_EQ(pf::DecodingFromURLMBS("%4"), "%4");
  // The first "%" is not followed by two hex digits and is kept, then decoding goes on at the
  // second, where "%41" gives "A".
  EXPECT_EQ(pf::DecodingFromURLMBS("%%41"), "%A");
  EXPECT_EQ(pf::DecodingFromURLMBS("%00"), std::string("\x00", 1));
}

TEST(Html, DecodesNamedAndNumericReferences) {
  struct Case {
    std::string in, out;
  };
  // 1114112 is 0x110000, one past the last Unicode code point. "&amp;amp;" is decoded once only,
  // and names without a ";" or not in the table stay as written.
  const Case cases[] = {
      {"a &amp; b &lt;c&gt; &quot;d&quot; &apos;", "a & b <c> \"d\" '"},
      {"&copy;&nbsp;&eacute;&Eacute;&hellip;&euro;&alpha;&hearts;", "©\xC2\xA0éÉ…€α♥"},
      {"&#26085;&#x672C;&#X8A9E;", "日本語"},
      {"&#128512;", "😀"},
      {"&#150;", "–"},  // read as Windows-1252, as browsers do
      {"&#0;&#xD800;&#1114112;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&bogus; &amp &#xZZ; &#; & ;", "&bogus; &amp &#xZZ; &#; & ;"},
      {"AT&T &amp;amp;", "AT&T &amp;"},
      {"&&amp;", "&&"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::DecodingFromHTMLMBS(c.in), c.out) << c.in;
}

// A page of URLs has an "&" in every query and often no ";" at all: each "&" may look only
// a reference's length ahead, or the decoding turns quadratic in the page's size.
TEST(Html, LookAheadIsBoundedByTheLongestReference) {
  constexpr size_t kUrls = 100000;
  std::string page, decoded;
  for (size_t i = 0; i < kUrls; ++i) page += "http://a.example/?x=1&y=2 ";
  decoded = page;
  page += "&amp;&#x41;";
  decoded += "&A";
  size_t lookedAhead = 0;
  EXPECT_EQ(pf::DecodingFromHTMLMBS(page, &lookedAhead), decoded);
  // There is one "&" in each URL and two in the closing references, hence kUrls + 2; each may
  // examine at most kLongestReference + 1 positions.
  EXPECT_LE(lookedAhead, (kUrls + 2) * (pf::kLongestReference + 1));
  // A ";" past the longest reference belongs to no reference.
  const std::string far = "&amp" + std::string(pf::kLongestReference, 'x') + ";";
  EXPECT_EQ(pf::DecodingFromHTMLMBS(far), far);
  EXPECT_EQ(pf::DecodingFromHTMLMBS("tail &amp"), "tail &amp");
}

TEST(GmtOffset, FollowsTheZoneAndItsDaylightSavingTime) {
  EXPECT_EQ(pf::GmtOffsetSeconds(1700000000, "Asia/Tokyo"), 9 * 3600);
  EXPECT_EQ(pf::GmtOffsetSeconds(1700000000, "UTC"), 0);
  // 2023-01-15 and 2023-07-15 in New York: standard and summer time.
  EXPECT_EQ(pf::GmtOffsetSeconds(1673740800, "America/New_York"), -5 * 3600);
  EXPECT_EQ(pf::GmtOffsetSeconds(1689379200, "America/New_York"), -4 * 3600);
  // An unknown zone name gives offset 0, the same as UTC.
  EXPECT_EQ(pf::GmtOffsetSeconds(1689379200, "No/Such_Zone"), 0);
  // The result depends on the machine's own zone, so only its range can be checked.
  const double now = pf::TimeZoneMBS();
  EXPECT_GE(now, -14 * 3600.0);
  EXPECT_LE(now, 14 * 3600.0);
}

}  // namespace
