#include "app/TextConversion.h"

#include <optional>

#include "platform/text/Bytes.h"
#include "platform/text/Converter.h"
#include "platform/text/JapaneseGuess.h"

namespace myglobal {

pf::TaggedText MG_textcon(const pf::TaggedText& text) {
  const pf::Encoding guess = pf::GuessJapaneseEncoding(text.bytes);
  if (guess.IsNone()) return text;
  std::optional<std::string> utf8 = pf::ConvertExact(text.bytes, guess, pf::Encodings::UTF8);
  if (!utf8) return text;
  return pf::TaggedText{std::move(*utf8), pf::Encodings::UTF8};
}

std::string MG_textcon(std::string_view bytes) {
  return MG_textcon(pf::TaggedText{std::string(bytes), pf::Encodings::None}).bytes;
}

pf::TaggedText MG_textconUni(const pf::TaggedText& text) {
  if (text.encoding.IsNone()) return pf::TaggedText{text.bytes, pf::Encodings::UTF8};
  std::optional<std::string> utf8 =
      pf::ConvertExact(text.bytes, text.encoding, pf::Encodings::UTF8);
  if (!utf8) return text;
  return pf::TaggedText{std::move(*utf8), pf::Encodings::UTF8};
}

pf::TaggedText MG_textconInternet(std::string_view bytes, std::string_view charsetName) {
  return pf::TaggedText{std::string(bytes), pf::Encoding::FromInternetName(charsetName)};
}

std::string MG_CharSet(std::string_view text) {
  // An ASCII-only, case-blind search finds the same place as rewriting every "Charset=" to
  // lower case first, without copying the text.
  static constexpr std::string_view kWord = "charset=";
  const int64_t at = pf::InStr(text, kWord);
  if (at == 0) return {};
  size_t p = static_cast<size_t>(at - 1) + kWord.size();  // 0-based, just after the word
  const bool quoted = p < text.size() && text[p] == '"';
  if (quoted) ++p;
  // The name is at most this long: a late declaration in a long page still gives a name.
  static constexpr size_t kMaxName = 1000;
  std::string name;
  for (; p < text.size() && name.size() < kMaxName; ++p) {
    const char c = text[p];
    if (c == '"' || c == '\'' || c == '>' || c == '\r') break;
    if (quoted && c == ' ') break;
    name.push_back(c);
  }
  return name;
}

}  // namespace myglobal
