#include "platform/text/Converter.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/text/Utf8.h"
#include "platform/text/Windows1252.h"

namespace pf {

namespace {

using Id = Encoding::Id;

constexpr char16_t kReplacement = 0xFFFD;

const char* IcuName(Id id) {
  switch (id) {
    case Id::ShiftJIS:
      return "Shift_JIS";  // ICU's ibm-943: the code page 932 mapping of Japanese pages
    case Id::EUCJP:
      return "EUC-JP";
    case Id::ISO2022JP:
      return "ISO-2022-JP";
    default:
      return nullptr;
  }
}

bool IsUnicode(Id id) {
  return id == Id::UTF8 || id == Id::UTF16 || id == Id::UTF16BE || id == Id::UTF16LE;
}

// Which byte order UTF-16 without a BOM is in: the one whose high bytes are zero more often
// (Latin text), big-endian when that tells nothing, as RFC 2781 says.
bool LooksLittleEndian(std::string_view b) {
  size_t evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    evenZeros += b[i] == 0;
    oddZeros += b[i + 1] == 0;
  }
  return oddZeros > evenZeros;
}

QString DecodeUtf16(std::string_view b, Id id, bool& lossless) {
  bool little = id == Id::UTF16LE;
  if (b.size() >= 2) {
    unsigned char b0 = static_cast<unsigned char>(b[0]), b1 = static_cast<unsigned char>(b[1]);
    bool bomBE = b0 == 0xFE && b1 == 0xFF, bomLE = b0 == 0xFF && b1 == 0xFE;
    if (id == Id::UTF16 && (bomBE || bomLE)) {
      little = bomLE;
      b.remove_prefix(2);
    } else if ((id == Id::UTF16BE && bomBE) || (id == Id::UTF16LE && bomLE)) {
      b.remove_prefix(2);
    } else if (id == Id::UTF16) {
      little = LooksLittleEndian(b);
    }
  }
  QString out;
  out.reserve(static_cast<qsizetype>(b.size() / 2));
  const auto unit = [&](size_t i) -> char16_t {
    auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
    auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
    return static_cast<char16_t>((hi << 8) | lo);
  };
  size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
      char16_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        out.append(QChar(u));
        out.append(QChar(v));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      lossless = false;
      u = kReplacement;
    }
    out.append(QChar(u));
  }
  if (i < b.size()) {  // an odd last byte
    lossless = false;
    out.append(QChar(kReplacement));
  }
  return out;
}

QString DecodeSingleByte(std::string_view b, Id id, bool& lossless) {
  QString out;
  out.reserve(static_cast<qsizetype>(b.size()));
  for (char c : b) {
    auto byte = static_cast<uint8_t>(c);
    char16_t u = byte;
    if (id == Id::Windows1252) {
      u = detail::Windows1252ToUnicode(byte);
    } else if (id == Id::ASCII && byte >= 0x80) {
      u = kReplacement;
      lossless = false;
    }
    out.append(QChar(u));
  }
  return out;
}

QString DecodeIcu(std::string_view b, Id id, bool& lossless) {
  QStringDecoder decoder(IcuName(id), QStringConverter::Flag::Stateless);
  if (!decoder.isValid()) {
    lossless = false;
    return QString::fromLatin1(b.data(), static_cast<qsizetype>(b.size()));
  }
  // A line feed after the text makes the decoder report a cut last character instead of
  // dropping it quietly; it is taken off again below.
  QByteArray input(b.data(), static_cast<qsizetype>(b.size()));
  input.append('\n');
  QString out = decoder.decode(input);
  if (out.endsWith(QChar('\n'))) out.chop(1);
  if (decoder.hasError()) {
    lossless = false;
    // ICU marks bad bytes with SUB; when the input held none, show them as U+FFFD.
    if (b.find('\x1A') == std::string_view::npos) out.replace(QChar(0x1A), QChar(kReplacement));
  }
  return out;
}

QString Decode(std::string_view b, Id id, bool& lossless) {
  switch (id) {
    case Id::UTF8:
      if (!IsValidUtf8(b)) lossless = false;
      return QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    case Id::UTF16:
    case Id::UTF16BE:
    case Id::UTF16LE:
      return DecodeUtf16(b, id, lossless);
    case Id::Latin1:
    case Id::Windows1252:
    case Id::ASCII:
      return DecodeSingleByte(b, id, lossless);
    default:
      return DecodeIcu(b, id, lossless);
  }
}

std::string EncodeUtf16(const QString& s, Id id) {
  std::string out;
  out.reserve(static_cast<size_t>(s.size()) * 2 + 2);
  bool little = id == Id::UTF16LE;
  if (id == Id::UTF16) out.append("\xFE\xFF", 2);
  for (QChar c : s) {
    auto hi = static_cast<char>(c.unicode() >> 8), lo = static_cast<char>(c.unicode() & 0xFF);
    out.push_back(little ? lo : hi);
    out.push_back(little ? hi : lo);
  }
  return out;
}

std::string EncodeSingleByte(const QString& s, Id id, bool& lossless) {
  std::string out;
  out.reserve(static_cast<size_t>(s.size()));
  for (qsizetype i = 0; i < s.size(); ++i) {
    char16_t u = s[i].unicode();
    int byte = -1;
    if (id == Id::ASCII) {
      if (u < 0x80) byte = u;
    } else if (u <= 0xFF && (id == Id::Latin1 || u < 0x80 || u > 0x9F)) {
      byte = u;
    } else if (id == Id::Windows1252) {
      for (int k = 0; k < 32; ++k)
        if (detail::kWindows1252High[k] == u) byte = 0x80 + k;
    }
    if (byte < 0) {
      lossless = false;
      byte = '?';
      if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
    }
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

// Characters that Unicode text from other systems holds where the code page 932 tables
// have their own look-alikes (wave dash, minus, double bar...), and the yen sign and
// overline that Japanese single-byte text writes as "\" and "~".
char16_t Cp932Variant(char16_t u, Id id) {
  switch (u) {
    case 0x301C:
      return 0xFF5E;
    case 0x2212:
      return 0xFF0D;
    case 0x2016:
      return 0x2225;
    case 0x2014:
      return 0x2015;
    case 0x00A2:
      return 0xFFE0;
    case 0x00A3:
      return 0xFFE1;
    case 0x00AC:
      return 0xFFE2;
    case 0x00A5:
      return id == Id::ISO2022JP ? u : u'\\';
    case 0x203E:
      return id == Id::ISO2022JP ? u : u'~';
    default:
      return u;
  }
}

// ISO-2022-JP has no half-width katakana: they are written full-width, as browsers do.
constexpr char16_t kFullWidthKatakana[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

QByteArray IcuEncode(const QString& s, const char* name, bool& error) {
  QStringEncoder encoder(name);
  QByteArray out = encoder.encode(s);
  error = encoder.hasError();
  return out;
}

std::string EncodeIcu(QString s, Id id, bool& lossless) {
  const char* name = IcuName(id);
  for (QChar& c : s) {
    char16_t u = Cp932Variant(c.unicode(), id);
    if (id == Id::ISO2022JP && u >= 0xFF61 && u <= 0xFF9F) u = kFullWidthKatakana[u - 0xFF61];
    c = QChar(u);
  }
  bool error = false;
  QByteArray out = IcuEncode(s, name, error);
  if (error) {
    // Find the characters the target lacks and put "?" in their place, so that the
    // substitute is visible and the rest of the text stays intact. The runs between them
    // are found in bulk, and the cleaned text is encoded once more as a whole, so that a
    // stateful encoding (ISO-2022-JP) switches its character sets only where it must.
    lossless = false;
    const std::u16string_view units(reinterpret_cast<const char16_t*>(s.utf16()),
                                    static_cast<size_t>(s.size()));
    const std::vector<size_t> unfit = detail::FindUnfit(units, [name](std::u16string_view run) {
      bool bad = false;
      IcuEncode(
          QString(reinterpret_cast<const QChar*>(run.data()), static_cast<qsizetype>(run.size())),
          name, bad);
      return !bad;
    });
    QString cleaned;
    cleaned.reserve(s.size());
    size_t from = 0;
    for (size_t at : unfit) {
      cleaned.append(s.constData() + from, static_cast<qsizetype>(at - from));
      cleaned += QChar(u'?');
      from = at + (QChar::isHighSurrogate(units[at]) && at + 1 < units.size() &&
                           QChar::isLowSurrogate(units[at + 1])
                       ? 2
                       : 1);
    }
    cleaned.append(s.constData() + from, static_cast<qsizetype>(units.size() - from));
    out = IcuEncode(cleaned, name, error);
  }
  // The encoder leaves the text in the last character set it switched to; end in ASCII.
  if (id == Id::ISO2022JP) {
    qsizetype esc = out.lastIndexOf('\x1B');
    if (esc >= 0 && !out.mid(esc).startsWith("\x1B(B")) out.append("\x1B(B");
  }
  return std::string(out.constData(), static_cast<size_t>(out.size()));
}

std::string Encode(const QString& s, Id id, bool& lossless) {
  switch (id) {
    case Id::UTF8: {
      QByteArray b = s.toUtf8();
      return std::string(b.constData(), static_cast<size_t>(b.size()));
    }
    case Id::UTF16:
    case Id::UTF16BE:
    case Id::UTF16LE:
      return EncodeUtf16(s, id);
    case Id::Latin1:
    case Id::Windows1252:
    case Id::ASCII:
      return EncodeSingleByte(s, id, lossless);
    default:
      return EncodeIcu(s, id, lossless);
  }
}

}  // namespace

namespace detail {

std::vector<size_t> FindUnfit(std::u16string_view text,
                              const std::function<bool(std::u16string_view)>& fits) {
  std::vector<size_t> unfit;
  auto pairAt = [&text](size_t i) {
    return i + 1 < text.size() && QChar::isHighSurrogate(text[i]) &&
           QChar::isLowSurrogate(text[i + 1]);
  };
  // Runs still to look at, as [begin, end); the top of the stack is the leftmost.
  std::vector<std::pair<size_t, size_t>> runs;
  if (!text.empty()) runs.emplace_back(0, text.size());
  while (!runs.empty()) {
    const auto [begin, end] = runs.back();
    runs.pop_back();
    if (fits(text.substr(begin, end - begin))) continue;
    const size_t first = pairAt(begin) ? 2 : 1;
    if (end - begin <= first) {
      unfit.push_back(begin);
      continue;
    }
    size_t mid = begin + (end - begin) / 2;
    if (mid > begin && pairAt(mid - 1)) ++mid;  // never between the halves of a pair
    if (mid >= end) mid = begin + first;
    runs.emplace_back(mid, end);
    runs.emplace_back(begin, mid);
  }
  return unfit;
}

}  // namespace detail

Conversion Convert(std::string_view bytes, Encoding from, Encoding to) {
  if (from.IsNone() || to.IsNone()) return Conversion{std::string(bytes), false};
  if (from == to && (from.id() != Id::UTF8 || IsValidUtf8(bytes)))
    return Conversion{std::string(bytes), true};
  // ASCII is UTF-8 byte for byte: a URL batch of a million lines skips the round trip.
  if (from.id() == Id::ASCII && to.id() == Id::UTF8 && IsAscii(bytes))
    return Conversion{std::string(bytes), true};
  Conversion result;
  QString text = Decode(bytes, from.id(), result.lossless);
  // A UTF-8 BOM is no content: drop it on the way to a non-Unicode form.
  if (from.id() == Id::UTF8 && !text.isEmpty() && text[0] == QChar(0xFEFF) && !IsUnicode(to.id()))
    text.remove(0, 1);
  result.bytes = Encode(text, to.id(), result.lossless);
  return result;
}

std::string ConvertEncoding(std::string_view bytes, Encoding from, Encoding to) {
  return Convert(bytes, from, to).bytes;
}

TaggedText ConvertEncoding(const TaggedText& text, Encoding to) {
  if (text.encoding.IsNone() || to.IsNone()) return text;
  return TaggedText{Convert(text.bytes, text.encoding, to).bytes, to};
}

std::optional<std::string> ConvertExact(std::string_view bytes, Encoding from, Encoding to) {
  Conversion c = Convert(bytes, from, to);
  if (!c.lossless) return std::nullopt;
  return std::move(c.bytes);
}

}  // namespace pf
