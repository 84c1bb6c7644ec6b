/*
 * Checks the lookup, tagging, conversion and guessing of text encodings, chiefly the Japanese
 * ones. Literal byte strings fix what each encoding must produce, and a mixed sample then goes out
 * of UTF-8 and back. Convert returns the bytes with a lossless flag, ConvertEncoding only the
 * bytes, and ConvertExact nothing at all when something was lost. Further tests cover damaged
 * input, characters the target lacks and the number of encoder calls spent on finding them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Bytes.h"
#include "platform/text/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/text/JapaneseGuess.h"
#include "platform/text/TaggedText.h"

namespace {

using pf::Encoding;
namespace Enc = pf::Encodings;

// "日本語" in the Japanese encodings, byte for byte.
const std::string kNihongoUtf8 = "日本語";
const std::string kNihongoSjis = "\x93\xFA\x96\x7B\x8C\xEA";
const std::string kNihongoEuc = "\xC6\xFC\xCB\xDC\xB8\xEC";
// ESC $ B switches to two-byte characters and ESC ( B back to ASCII; between them each character
// is a pair of printable bytes.
const std::string kNihongoJis = "\x1B$BF|K\\8l\x1B(B";

// Kana, kanji of both levels, punctuation, full-width forms and ASCII.
const std::string kSample =
    "ダウンロードを開始します。ファイル名：「報告書_2024.pdf」（約１２３KB）"
    "鬱蒼とした森、ｶﾀｶﾅ、①～③";

TEST(Encoding, LookupByInternetName) {
  struct Case {
    std::string name;
    Encoding enc;
  };
  // Case, surrounding spaces and quotes do not matter, and several aliases lead to one encoding.
  // ISO-8859-1 is looked up as Windows-1252. A name with parameters after it is not taken apart
  // and gives None, like an unknown one.
  const Case cases[] = {
      {"Shift_JIS", Enc::ShiftJIS},
      {"shift-jis", Enc::ShiftJIS},
      {"x-sjis", Enc::ShiftJIS},
      {"SJIS", Enc::ShiftJIS},
      {"cp932", Enc::ShiftJIS},
      {"Windows-31J", Enc::ShiftJIS},
      {"EUC-JP", Enc::EUCJP},
      {"x-euc-jp", Enc::EUCJP},
      {"iso-2022-jp", Enc::ISO2022JP},
      {"UTF-8", Enc::UTF8},
      {"utf8", Enc::UTF8},
      {" \"utf-8\" ", Enc::UTF8},
      {"UTF-16", Enc::UTF16},
      {"utf-16le", Enc::UTF16LE},
      {"UTF-16BE", Enc::UTF16BE},
      {"ISO-8859-1", Enc::Windows1252},
      {"windows-1252", Enc::Windows1252},
      {"us-ascii", Enc::ASCII},
      {"klingon", Enc::None},
      {"", Enc::None},
      {"utf-8; q=1", Enc::None},
  };
  for (const auto& c : cases) EXPECT_EQ(Encoding::FromInternetName(c.name), c.enc) << c.name;
  EXPECT_EQ(Enc::ShiftJIS.InternetName(), "Shift_JIS");
  // The name an encoding reports must lead back to the same encoding.
  EXPECT_EQ(Encoding::FromInternetName(Enc::EUCJP.InternetName()), Enc::EUCJP);
  // None tests as false, so a failed lookup can be checked directly.
  EXPECT_FALSE(Enc::None);
}

TEST(Encoding, DefineTagsWithoutChangingBytes) {
  // Defining only attaches the label; the conversion below is what changes the bytes, and it
  // relabels the result.
  pf::TaggedText t = pf::DefineEncoding(kNihongoSjis, Enc::ShiftJIS);
  EXPECT_EQ(t.bytes, kNihongoSjis);
  EXPECT_EQ(t.encoding, Enc::ShiftJIS);
  pf::TaggedText u = pf::ConvertEncoding(t, Enc::UTF8);
  EXPECT_EQ(u.bytes, kNihongoUtf8);
  EXPECT_EQ(u.encoding, Enc::UTF8);
  // Untagged text has nothing to convert from: it comes back as it was.
  pf::TaggedText raw{kNihongoSjis, Enc::None};
  EXPECT_EQ(pf::ConvertEncoding(raw, Enc::UTF8), raw);
}

TEST(Encoding, KnownBytesOfTheJapaneseEncodings) {
  // Plain UTF-16 is written big-endian with the mark FE FF in front, while the two forms with a
  // named byte order carry no mark. Each pair is checked in both directions.
  const std::pair<Encoding, std::string> cases[] = {
      {Enc::ShiftJIS, kNihongoSjis},
      {Enc::EUCJP, kNihongoEuc},
      {Enc::ISO2022JP, kNihongoJis},
      {Enc::UTF16BE, "\x65\xE5\x67\x2C\x8A\x9E"},
      {Enc::UTF16LE, "\xE5\x65\x2C\x67\x9E\x8A"},
      {Enc::UTF16, "\xFE\xFF\x65\xE5\x67\x2C\x8A\x9E"},
  };
  for (const auto& [enc, bytes] : cases) {
    SCOPED_TRACE(std::string(enc.InternetName()));
    EXPECT_EQ(pf::ConvertEncoding(kNihongoUtf8, Enc::UTF8, enc), bytes);
    EXPECT_EQ(pf::ConvertEncoding(bytes, enc, Enc::UTF8), kNihongoUtf8);
  }
}

TEST(Encoding, RoundTripsThroughEveryEncoding) {
  // These encodings can all hold the whole sample, half-width katakana included, so both
  // directions must report no loss.
  for (Encoding enc : {Enc::ShiftJIS, Enc::EUCJP, Enc::UTF16, Enc::UTF16LE, Enc::UTF16BE}) {
    SCOPED_TRACE(std::string(enc.InternetName()));
    pf::Conversion there = pf::Convert(kSample, Enc::UTF8, enc);
    EXPECT_TRUE(there.lossless);
    pf::Conversion back = pf::Convert(there.bytes, enc, Enc::UTF8);
    EXPECT_TRUE(back.lossless);
    EXPECT_EQ(back.bytes, kSample);
  }
  // ISO-2022-JP has no half-width katakana; they come back full-width.
  const std::string jis = pf::ConvertEncoding(kSample, Enc::UTF8, Enc::ISO2022JP);
  // The sample ends in a two-byte character, so the encoder has to add the escape back to ASCII
  // itself.
  EXPECT_TRUE(jis.ends_with("\x1B(B"));
  EXPECT_EQ(pf::ConvertEncoding(jis, Enc::ISO2022JP, Enc::UTF8),
            pf::ReplaceAllB(kSample, "ｶﾀｶﾅ", "カタカナ"));
  const std::string latin = "café €100 “quoted”";
  EXPECT_EQ(pf::ConvertEncoding(pf::ConvertEncoding(latin, Enc::UTF8, Enc::Windows1252),
                                Enc::Windows1252, Enc::UTF8),
            latin);
  EXPECT_EQ(pf::ConvertEncoding("caf\xE9", Enc::Latin1, Enc::UTF8), "café");
}

TEST(Encoding, Utf16ByteOrderFromBomOrContent) {
  // The literal is split after \xFE because a hex escape would otherwise take in the following "A"
  // as another digit. The length is explicit since the text contains zero bytes.
  EXPECT_EQ(pf::ConvertEncoding(std::string("\xFF\xFE"
                                            "A\0B\0",
                                            6),
                                Enc::UTF16, Enc::UTF8),
            "AB");
  // Without a mark the order follows from the content: zero bytes in front of the ASCII letters
  // mean big-endian, behind them little-endian.
  EXPECT_EQ(pf::ConvertEncoding(std::string("\0A\0B", 4), Enc::UTF16, Enc::UTF8), "AB");
  EXPECT_EQ(pf::ConvertEncoding(std::string("A\0B\0", 4), Enc::UTF16, Enc::UTF8), "AB");
  // A leading mark is dropped even where the byte order is already named.
  EXPECT_EQ(pf::ConvertEncoding(std::string("\xFE\xFF\0A", 4), Enc::UTF16BE, Enc::UTF8), "A");
  // Characters beyond U+FFFF become a surrogate pair, here D83D DE00.
  EXPECT_EQ(pf::ConvertEncoding("😀", Enc::UTF8, Enc::UTF16BE), std::string("\xD8\x3D\xDE\x00", 4));
}

// Each look-alike shares its bytes with the full-width form, 81 60 or 81 7C, so converting back
// cannot tell which of the two was typed.
TEST(Encoding, UnicodeLookAlikesReachShiftJis) {
  // Wave dash and minus as Linux input methods type them, and their full-width forms.
  EXPECT_EQ(pf::ConvertEncoding("〜−～－", Enc::UTF8, Enc::ShiftJIS),
            "\x81\x60\x81\x7C\x81\x60\x81\x7C");
  EXPECT_EQ(pf::ConvertEncoding("〜", Enc::UTF8, Enc::EUCJP), "\xA1\xC1");
}

TEST(Encoding, InvalidInputKeepsTheValidParts) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    Encoding from;
    std::string utf8;
  };
  // Damage costs as little as possible: after the lone lead byte 82 the space is kept, and an
  // unpaired high surrogate does not swallow the "A" behind it. The cut UTF-8 sequence E6 97 gives
  // one replacement character per byte.
  const Case cases[] = {
      {"a\x82 b" + kNihongoSjis + "\xFF", Enc::ShiftJIS,
       "a" + replacement + " b日本語" + replacement},
      {kNihongoEuc + "\xC6", Enc::EUCJP, "日本語" + replacement},
      {"ok\xE6\x97", Enc::UTF8, "ok" + replacement + replacement},
      {std::string("\0A\0", 3), Enc::UTF16BE, "A" + replacement},
      {std::string("\xD8\x00\0A", 4), Enc::UTF16BE, replacement + "A"},
      {"x\x80y", Enc::ASCII, "x" + replacement + "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from.InternetName()));
    pf::Conversion r = pf::Convert(c.bytes, c.from, Enc::UTF8);
    EXPECT_FALSE(r.lossless);
    EXPECT_EQ(r.bytes, c.utf8);
    // The exact form refuses the whole text where Convert would repair it.
    EXPECT_FALSE(pf::ConvertExact(c.bytes, c.from, Enc::UTF8).has_value());
  }
  // A character the target lacks becomes "?" and the rest stays.
  pf::Conversion sjis = pf::Convert("a😀日本語", Enc::UTF8, Enc::ShiftJIS);
  EXPECT_FALSE(sjis.lossless);
  EXPECT_EQ(sjis.bytes, "a?" + kNihongoSjis);
  // Each character gives one "?", whatever its length in UTF-8.
  EXPECT_EQ(pf::ConvertEncoding("ü日", Enc::UTF8, Enc::ASCII), "??");
  EXPECT_EQ(pf::ConvertExact(kNihongoSjis, Enc::ShiftJIS, Enc::UTF8), kNihongoUtf8);
}

// Characters the target lacks are found by halving the runs that do not fit: a large text
// with a few of them costs a few dozen encoder calls, not one call per character.
TEST(Encoding, UnfitCharactersAreFoundInBulk) {
  // unfit lists the expected positions in UTF-16 units, in ascending order; a surrogate pair is
  // given by its first unit.
  struct Case {
    std::u16string text;
    std::vector<size_t> unfit;
  };
  std::u16string big(2'000'000, u'a');
  big[1'234'567] = u'X';
  std::u16string three(300'000, u'a');
  // The first, middle and last positions test the edges of the halving.
  for (size_t at : {0u, 150'000u, 299'999u}) three[at] = u'X';
  const Case cases[] = {
      {big, {1'234'567}},
      {three, {0, 150'000, 299'999}},
      {std::u16string(1000, u'a'), {}},
      {u"X", {0}},
      {u"aa\xD83D\xDE00"
       u"a",
       {2}},  // a surrogate pair is one character
  };
  for (const Case& c : cases) {
    size_t calls = 0;
    // Stands in for an encoder: true means the whole run fits. "X" and the surrogate pair do not
    // fit, and a run ending in the first half of a pair shows that the halving cut through a
    // character.
    const auto unfit = pf::detail::FindUnfit(c.text, [&calls](std::u16string_view run) {
      ++calls;
      for (size_t i = 0; i < run.size(); ++i) {
        if (run[i] == u'X') return false;
        if (run[i] == 0xD83D) {
          EXPECT_TRUE(i + 1 < run.size()) << "a pair was split";
          return false;
        }
      }
      return true;
    });
    EXPECT_EQ(unfit, c.unfit);
    // Halving two million units down to one takes about 21 levels, and each unfit character costs
    // about two calls per level. One such character in the big text may thus use 2 * 2 * 22 = 88
    // calls.
    EXPECT_LE(calls, 2 * (c.unfit.size() + 1) * 22);  // 2^21 > 2 000 000
  }

  // The real thing: 2 MB of Japanese text with one character Shift_JIS lacks.
  std::string text;
  while (text.size() < 2'000'000) text += kSample;
  std::string expected = pf::ConvertEncoding(text, Enc::UTF8, Enc::ShiftJIS);
  const size_t copies = text.size() / kSample.size();
  // The emoji goes in at a boundary between copies, so no UTF-8 sequence is cut.
  text.insert(copies / 2 * kSample.size(), "😀");
  // Every copy has the same length in Shift_JIS, so size divided by copies gives the bytes of one
  // copy, and the "?" lands after the same number of copies as the emoji.
  expected.insert(expected.size() / copies * (copies / 2), "?");
  pf::Conversion sjis = pf::Convert(text, Enc::UTF8, Enc::ShiftJIS);
  EXPECT_FALSE(sjis.lossless);
  // A plain truth check keeps a failure from printing two texts of this size.
  EXPECT_TRUE(sjis.bytes == expected);
  // A stateful encoding is encoded whole after the cleaning: it reads back intact.
  const std::string jis = pf::ConvertEncoding("日本😀語ｶﾅ", Enc::UTF8, Enc::ISO2022JP);
  EXPECT_EQ(pf::ConvertEncoding(jis, Enc::ISO2022JP, Enc::UTF8), "日本?語カナ");
}

TEST(Encoding, NoEncodingMeansNoConversion) {
  pf::Conversion c = pf::Convert(kNihongoSjis, Enc::None, Enc::UTF8);
  // Bytes come back untouched, but without a known source encoding this does not count as
  // lossless.
  EXPECT_FALSE(c.lossless);
  EXPECT_EQ(c.bytes, kNihongoSjis);
  EXPECT_EQ(pf::ConvertEncoding("x", Enc::UTF8, Enc::None), "x");
}

TEST(JapaneseGuess, TellsTheEncodingsApart) {
  // Derives the long samples from one text, so only the encoding differs between them.
  const auto in = [](Encoding e) { return pf::ConvertEncoding(kSample, Enc::UTF8, e); };
  struct Case {
    std::string name, bytes;
    Encoding guess;
  };
  // The short cases give the guess little to go on: in "kana euc" all bytes but F3 would also be
  // half-width katakana in Shift_JIS. Empty text counts as ASCII, and bytes that suit no candidate
  // give None, not a forced choice.
  const Case cases[] = {
      {"sample sjis", in(Enc::ShiftJIS), Enc::ShiftJIS},
      {"sample euc", in(Enc::EUCJP), Enc::EUCJP},
      {"sample jis", in(Enc::ISO2022JP), Enc::ISO2022JP},
      {"sample utf8", kSample, Enc::UTF8},
      {"sample utf16", in(Enc::UTF16), Enc::UTF16},
      {"short sjis", kNihongoSjis, Enc::ShiftJIS},
      {"short euc", kNihongoEuc, Enc::EUCJP},
      {"kana euc", "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF", Enc::EUCJP},
      {"kana sjis", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", Enc::ShiftJIS},
      {"html euc", "<p>" + in(Enc::EUCJP) + "</p>\r\n", Enc::EUCJP},
      {"ascii", "plain text\r\n", Enc::ASCII},
      {"empty", "", Enc::ASCII},
      {"garbage", "abc\xFD\xFD\x80", Enc::None},
  };
  for (const auto& c : cases) EXPECT_EQ(pf::GuessJapaneseEncoding(c.bytes), c.guess) << c.name;
}

}  // namespace
