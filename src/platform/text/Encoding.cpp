/*
 * Translates between encoding ids and charset names. The two directions use separate data: a
 * switch gives one fixed name per id, while a table of aliases lets many labels lead to the same
 * id. A label is trimmed, checked for length and lower-cased before it is compared, so the table
 * needs a single spelling for each alias. The data is constant, so calls share no mutable state.
 */
#include "platform/text/Encoding.h"

#include <array>
#include <string>

namespace pf {

namespace {

struct Alias {
  // Compared with a key that is already lower-cased, so a capital letter here would make the row
  // unreachable.
  std::string_view name;  // lower case
  Encoding::Id id;
};

using Id = Encoding::Id;

// Internet names and the aliases that pages, servers and old mailers use. ISO-8859-1 and
// US-ASCII labels on the web are Windows-1252 in practice for the Latin ones; US-ASCII
// stays strict so that its high bytes show up as errors rather than guesses.
constexpr std::array kAliases{
    Alias{"utf-8", Id::UTF8},
    Alias{"utf8", Id::UTF8},
    Alias{"unicode-1-1-utf-8", Id::UTF8},
    Alias{"x-unicode20utf8", Id::UTF8},
    Alias{"utf-16", Id::UTF16},
    Alias{"utf16", Id::UTF16},
    Alias{"unicode", Id::UTF16},
    Alias{"ucs-2", Id::UTF16},
    Alias{"csunicode", Id::UTF16},
    Alias{"iso-10646-ucs-2", Id::UTF16},
    Alias{"utf-16be", Id::UTF16BE},
    Alias{"utf16be", Id::UTF16BE},
    Alias{"unicodefffe", Id::UTF16BE},
    Alias{"utf-16le", Id::UTF16LE},
    Alias{"utf16le", Id::UTF16LE},
    Alias{"shift_jis", Id::ShiftJIS},
    Alias{"shift-jis", Id::ShiftJIS},
    Alias{"shiftjis", Id::ShiftJIS},
    Alias{"sjis", Id::ShiftJIS},
    Alias{"s-jis", Id::ShiftJIS},
    Alias{"x-sjis", Id::ShiftJIS},
    Alias{"x-shift-jis", Id::ShiftJIS},
    Alias{"ms_kanji", Id::ShiftJIS},
    Alias{"csshiftjis", Id::ShiftJIS},
    Alias{"cp932", Id::ShiftJIS},
    Alias{"ms932", Id::ShiftJIS},
    Alias{"x-ms-cp932", Id::ShiftJIS},
    Alias{"windows-31j", Id::ShiftJIS},
    Alias{"cswindows31j", Id::ShiftJIS},
    Alias{"x-mac-japanese", Id::ShiftJIS},
    Alias{"euc-jp", Id::EUCJP},
    Alias{"euc_jp", Id::EUCJP},
    Alias{"eucjp", Id::EUCJP},
    Alias{"x-euc-jp", Id::EUCJP},
    Alias{"x-euc", Id::EUCJP},
    Alias{"ujis", Id::EUCJP},
    Alias{"cseucpkdfmtjapanese", Id::EUCJP},
    Alias{"iso-2022-jp", Id::ISO2022JP},
    Alias{"iso2022jp", Id::ISO2022JP},
    Alias{"csiso2022jp", Id::ISO2022JP},
    Alias{"jis", Id::ISO2022JP},
    Alias{"iso-8859-1", Id::Windows1252},
    Alias{"iso8859-1", Id::Windows1252},
    Alias{"iso_8859-1", Id::Windows1252},
    Alias{"iso-ir-100", Id::Windows1252},
    Alias{"latin1", Id::Windows1252},
    Alias{"l1", Id::Windows1252},
    Alias{"cp819", Id::Windows1252},
    Alias{"ibm819", Id::Windows1252},
    Alias{"csisolatin1", Id::Windows1252},
    Alias{"windows-1252", Id::Windows1252},
    Alias{"cp1252", Id::Windows1252},
    Alias{"x-cp1252", Id::Windows1252},
    Alias{"us-ascii", Id::ASCII},
    Alias{"ascii", Id::ASCII},
    Alias{"us", Id::ASCII},
    Alias{"ansi_x3.4-1968", Id::ASCII},
    Alias{"iso646-us", Id::ASCII},
    Alias{"csascii", Id::ASCII},
};

}  // namespace

// The names are string literals, so the returned view stays valid after the Encoding is gone.
// Passing a name to FromInternetName gives the same id back, except for Latin1: its "ISO-8859-1"
// comes back as Windows1252.
std::string_view Encoding::InternetName() const {
  switch (id_) {
    case Id::None:
      return "";
    case Id::UTF8:
      return "UTF-8";
    case Id::UTF16:
      return "UTF-16";
    case Id::UTF16BE:
      return "UTF-16BE";
    case Id::UTF16LE:
      return "UTF-16LE";
    case Id::ShiftJIS:
      return "Shift_JIS";
    case Id::EUCJP:
      return "EUC-JP";
    case Id::ISO2022JP:
      return "ISO-2022-JP";
    case Id::Latin1:
      return "ISO-8859-1";
    case Id::Windows1252:
      return "windows-1252";
    case Id::ASCII:
      return "US-ASCII";
  }
  // Reached only by an id cast from a number outside the enumerators.
  return "";
}

Encoding Encoding::FromInternetName(std::string_view name) {
  // Both ends are trimmed independently, so quotes need not match: a label written as "X-SJIS"
  // with its quotes, or with just one of them, ends up as x-sjis.
  const auto junk = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
  while (!name.empty() && junk(name.front())) name.remove_prefix(1);
  while (!name.empty() && junk(name.back())) name.remove_suffix(1);
  // Checked after trimming and before the copy, so an overlong label costs no allocation. The
  // longest alias has 19 characters; one longer than 40 could not be found.
  if (name.empty() || name.size() > 40) return {};
  std::string key(name);
  // Only A to Z change, independent of the locale; other bytes must match the table exactly.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The first match wins, so a label listed twice would take the id of its earlier row.
  for (const Alias& a : kAliases)
    if (a.name == key) return Encoding(a.id);
  return {};
}

}  // namespace pf
