#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf::script {

enum class Tok : uint8_t {
  End,
  Newline,
  Ident,  // also keywords; lower holds the folded spelling
  Integer,
  Double,
  String,
  Plus,
  Minus,
  Star,
  Slash,
  Backslash,
  Caret,
  Amp,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  LParen,
  RParen,
  Comma,
  Dot,
  Error,  // text holds the message
};

struct Token {
  Tok type = Tok::End;
  int line = 1;
  std::string text;   // identifier as written, decoded string literal, or error message
  std::string lower;  // identifiers: ASCII lower case
  int64_t integer = 0;
  double number = 0;
  bool wide = false;    // an integer literal that needs 64 bits
  int errorNumber = 0;  // Error tokens: a CompileErrorNumber
};

// Splits a source into tokens. Comments ("'", "//", Rem) vanish, "_" at a line's end joins the
// next line, and each of CR, LF and CRLF ends a line.
std::vector<Token> Tokenize(std::string_view source);

}  // namespace pf::script
