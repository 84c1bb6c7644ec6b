#include "platform/text/JapaneseGuess.h"

#include <cstdint>

#include "platform/text/Utf8.h"

namespace pf {

namespace {

uint8_t At(std::string_view s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

bool HasIso2022Escape(std::string_view s) {
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if (s[i] != '\x1B') continue;
    std::string_view esc = s.substr(i + 1, 2);
    if (esc == "$B" || esc == "$@" || esc == "(J" || esc == "(I" || esc == "$(") return true;
  }
  return false;
}

// How Japanese a text looks in one encoding: kana and the first JIS level of kanji score,
// rare or odd characters (half-width kana, the second level, vendor rows) cost; invalid bytes
// rule the encoding out. The row is the JIS X 0208 row (1 to 94).
struct Score {
  bool valid = true;
  long points = 0;

  void Add(int row) {
    if (row == 4 || row == 5) {
      points += 2;  // hiragana, katakana
    } else if (row == 1) {
      points += 1;  // punctuation
    } else if (row >= 16 && row <= 47) {
      points += 2;  // level 1 kanji
    } else if (row >= 48 && row <= 84) {
      points += 0;  // level 2 kanji
    } else if (row >= 2 && row <= 8) {
      points += 0;  // symbols, Latin, Greek, Cyrillic, box drawing
    } else {
      points -= 1;
    }
  }
};

Score ScoreShiftJis(std::string_view s) {
  Score sc;
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t c = At(s, i);
    if (c < 0x80) continue;
    if (c >= 0xA1 && c <= 0xDF) {
      sc.points -= 1;  // half-width katakana: rare in real pages
      continue;
    }
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 >= s.size()) return Score{false, 0};
    uint8_t t = At(s, ++i);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return Score{false, 0};
    if (c >= 0xF0) {
      sc.points -= 2;  // user-defined and vendor rows
      continue;
    }
    int row = (c <= 0x9F ? c - 0x81 : c - 0xC1) * 2 + (t >= 0x9F ? 2 : 1);
    sc.Add(row);
  }
  return sc;
}

Score ScoreEucJp(std::string_view s) {
  Score sc;
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t c = At(s, i);
    if (c < 0x80) continue;
    if (c == 0x8E) {  // half-width katakana
      if (i + 1 >= s.size() || At(s, i + 1) < 0xA1 || At(s, i + 1) > 0xDF) return Score{false, 0};
      ++i;
      sc.points -= 1;
      continue;
    }
    if (c == 0x8F) {  // JIS X 0212
      if (i + 2 >= s.size() || At(s, i + 1) < 0xA1 || At(s, i + 2) < 0xA1 || At(s, i + 1) == 0xFF ||
          At(s, i + 2) == 0xFF)
        return Score{false, 0};
      i += 2;
      sc.points -= 2;
      continue;
    }
    if (c < 0xA1 || c == 0xFF || i + 1 >= s.size()) return Score{false, 0};
    uint8_t t = At(s, ++i);
    if (t < 0xA1 || t == 0xFF) return Score{false, 0};
    sc.Add(c - 0xA0);
  }
  return sc;
}

}  // namespace

Encoding GuessJapaneseEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) return Encodings::UTF16;
  bool ascii = IsAscii(bytes);
  if (ascii) return HasIso2022Escape(bytes) ? Encodings::ISO2022JP : Encodings::ASCII;
  if (IsValidUtf8(bytes)) return Encodings::UTF8;
  Score sjis = ScoreShiftJis(bytes);
  Score euc = ScoreEucJp(bytes);
  if (sjis.valid && euc.valid)
    return euc.points > sjis.points ? Encodings::EUCJP : Encodings::ShiftJIS;
  if (sjis.valid) return Encodings::ShiftJIS;
  if (euc.valid) return Encodings::EUCJP;
  return Encodings::None;
}

}  // namespace pf
