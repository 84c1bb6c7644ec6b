/*
 * Turns script source into a flat token list in one forward pass. The main loop skips blanks and
 * comments, looks at the next character and hands over to the scanner for a name, number, string,
 * hex literal or operator; each of these advances the shared position and appends tokens stamped
 * with the current line. Bad input does not stop the pass: it becomes an Error token in its place,
 * and scanning goes on after it.
 */
#include "platform/script/Lexer.h"

#include "platform/script/ByteText.h"
#include "platform/script/CompileError.h"
#include "platform/script/Conversions.h"

namespace pf::script {

namespace {

// ASCII only and independent of locale, so a byte above 0x7F never joins a name and ends up in
// Operator's error branch.
bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// Gives -1 for anything but a hex digit, so callers use it both as the test and as the value.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Scanner {
 public:
  explicit Scanner(std::string_view src) : src_(src) {}

  std::vector<Token> Run() {
    while (true) {
      SkipSpaceAndComments();
      if (pos_ >= src_.size()) break;
      char c = src_[pos_];
      if (c == '\r' || c == '\n') {
        ConsumeNewline();
        // Emitted before line_ moves on, so a Newline token carries the number of the line it
        // ends.
        Emit(Tok::Newline);
        ++line_;
        continue;
      }
      if (IsIdentStart(c)) {
        Identifier();
      } else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() && IsDigit(src_[pos_ + 1]))) {
        Number();
      } else if (c == '"') {
        String();
      } else if (c == '&' && pos_ + 1 < src_.size() && AsciiLower(src_[pos_ + 1]) == 'h' &&
                 pos_ + 2 < src_.size() && HexValue(src_[pos_ + 2]) >= 0) {
        // Reached only when a hex digit follows "&h"; otherwise "&" is left to Operator, so "a
        // &hi" is a, Amp, hi.
        Hex();
      } else {
        Operator(c);
      }
    }
    // Added even when the source already ends in a line break, so the last statement is terminated
    // either way and End is always the last token.
    Emit(Tok::Newline);
    Emit(Tok::End);
    // Moves the list out, so a Scanner is good for a single Run.
    return std::move(tokens_);
  }

 private:
  // The reference points into tokens_ and may dangle after the next Emit, so callers fill the
  // token in before emitting another.
  Token& Emit(Tok type) {
    tokens_.push_back(Token{});
    tokens_.back().type = type;
    tokens_.back().line = line_;
    return tokens_.back();
  }

  void Error(CompileErrorNumber number, std::string message) {
    Token& t = Emit(Tok::Error);
    t.errorNumber = static_cast<int>(number);
    t.text = std::move(message);
  }

  void SkipToLineEnd() {
    while (pos_ < src_.size() && src_[pos_] != '\r' && src_[pos_] != '\n') ++pos_;
  }

  // Expects pos_ to be on a CR or LF. It leaves line_ alone; the caller counts the line.
  void ConsumeNewline() {
    if (src_[pos_] == '\r' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }

  void SkipSpaceAndComments() {
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0') {
        ++pos_;
      } else if (c == '\'' || (c == '/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '/')) {
        // Stops in front of the line break, so a line that ends in a comment still yields its
        // Newline token.
        SkipToLineEnd();
      } else if (static_cast<unsigned char>(c) == 0xEF && src_.substr(pos_, 3) == "\xEF\xBB\xBF") {
        pos_ += 3;  // a byte-order mark the loader left in place
      } else {
        return;
      }
    }
  }

  // After "_": the rest of the line must be blank or a comment.
  bool ContinuationFollows() {
    size_t save = pos_;
    SkipSpaceAndComments();
    if (pos_ >= src_.size() || src_[pos_] == '\r' || src_[pos_] == '\n') {
      if (pos_ < src_.size()) {
        ConsumeNewline();
        // The joined line gets no Newline token but is still counted, which keeps later line
        // numbers right.
        ++line_;
      }
      return true;
    }
    // Puts the position back so that whatever follows the stray "_" is scanned as ordinary tokens.
    pos_ = save;
    return false;
  }

  void Identifier() {
    size_t start = pos_;
    while (pos_ < src_.size() && IsIdentChar(src_[pos_])) ++pos_;
    std::string_view word = src_.substr(start, pos_ - start);
    // Only a lone "_" continues a line; in "total_" it belongs to the name, so a space is needed
    // before it.
    if (word == "_") {
      if (!ContinuationFollows()) Error(CompileErrorNumber::Syntax, "unexpected \"_\"");
      return;
    }
    std::string lower = Lowercase(word);
    // Compared as a whole word in any letter case: "REM" starts a comment, "remark" is a name.
    if (lower == "rem") {
      SkipToLineEnd();
      return;
    }
    Token& t = Emit(Tok::Ident);
    t.text = std::string(word);
    t.lower = std::move(lower);
  }

  void Number() {
    size_t start = pos_;
    bool isDouble = false;
    while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
    // A point counts as a fraction only with a digit after it; in "1.x" it is left over and
    // becomes a Dot token.
    if (pos_ < src_.size() && src_[pos_] == '.' && pos_ + 1 < src_.size() &&
        IsDigit(src_[pos_ + 1])) {
      isDouble = true;
      ++pos_;
      while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
    }
    if (pos_ < src_.size() && AsciiLower(src_[pos_]) == 'e') {
      size_t e = pos_ + 1;
      if (e < src_.size() && (src_[e] == '+' || src_[e] == '-')) ++e;
      // The exponent is taken only if it has a digit. In "1e" the position stays on the "e", and
      // the check below reports the whole "1e".
      if (e < src_.size() && IsDigit(src_[e])) {
        isDouble = true;
        pos_ = e;
        while (pos_ < src_.size() && IsDigit(src_[pos_])) ++pos_;
      }
    }
    // Swallows the attached letters too, so "12ab" gives one error rather than a number followed
    // by a name.
    if (pos_ < src_.size() && IsIdentStart(src_[pos_])) {
      while (pos_ < src_.size() && IsIdentChar(src_[pos_])) ++pos_;
      Error(CompileErrorNumber::BadNumber,
            "bad number \"" + std::string(src_.substr(start, pos_ - start)) + "\"");
      return;
    }
    std::string text(src_.substr(start, pos_ - start));
    if (isDouble) {
      DecimalRead read = ReadDecimal(text);
      if (read.tooLarge || read.length != text.size()) {
        Error(CompileErrorNumber::BadNumber,
              std::string(read.tooLarge ? "number too large" : "bad number") + " \"" + text + "\"");
        return;
      }
      Emit(Tok::Double).number = read.value;
      return;
    }
    uint64_t v = 0;
    for (char c : text) {
      // Tests before multiplying, so v never passes INT64_MAX. For 9223372036854775808 the last
      // digit makes the bound 922337203685477579, v is already 922337203685477580, and the literal
      // is refused.
      if (v > (uint64_t{INT64_MAX} - (c - '0')) / 10) {
        Error(CompileErrorNumber::BadNumber, "number too large \"" + text + "\"");
        return;
      }
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    Token& t = Emit(Tok::Integer);
    t.integer = static_cast<int64_t>(v);
    // The sign is a separate Minus token, so 2147483648 is wide even when written as -2147483648.
    t.wide = v > uint64_t{INT32_MAX};
  }

  // &h: up to 8 digits are an Integer's bits (&hFFFFFFFF is -1), up to 16 an Int64's.
  void Hex() {
    pos_ += 2;
    size_t start = pos_;
    uint64_t v = 0;
    while (pos_ < src_.size() && HexValue(src_[pos_]) >= 0) {
      // Past 16 digits the top bits fall out of v, which does no harm because the digit count
      // below rejects such a literal.
      v = (v << 4) | static_cast<uint64_t>(HexValue(src_[pos_]));
      ++pos_;
    }
    size_t digits = pos_ - start;
    if (digits > 16 || (pos_ < src_.size() && IsIdentChar(src_[pos_]))) {
      while (pos_ < src_.size() && IsIdentChar(src_[pos_])) ++pos_;
      Error(CompileErrorNumber::BadNumber,
            "bad number \"&h" + std::string(src_.substr(start, pos_ - start)) + "\"");
      return;
    }
    Token& t = Emit(Tok::Integer);
    // Digits are counted, not value, so leading zeros matter: &hFFFFFFFF is -1, but &h0FFFFFFFF
    // has nine digits and is 4294967295.
    if (digits <= 8) {
      t.integer = static_cast<int32_t>(static_cast<uint32_t>(v));
    } else {
      t.integer = static_cast<int64_t>(v);
      t.wide = true;
    }
  }

  void String() {
    ++pos_;
    std::string text;
    while (true) {
      if (pos_ >= src_.size() || src_[pos_] == '\r' || src_[pos_] == '\n') {
        // The line break is not consumed, so the Newline token still follows and scanning resumes
        // cleanly on the next line. The partial text is dropped.
        Error(CompileErrorNumber::UnterminatedString, "unterminated string");
        return;
      }
      char c = src_[pos_++];
      if (c == '"') {
        // A doubled quote stands for one: "a""b" yields a"b. Backslashes have no special meaning
        // and are copied as they are.
        if (pos_ < src_.size() && src_[pos_] == '"') {
          text += '"';
          ++pos_;
          continue;
        }
        break;
      }
      text += c;
    }
    Emit(Tok::String).text = std::move(text);
  }

  void Operator(char c) {
    ++pos_;
    // Consumes the next character only on a match, so "<=" is one token while "< =" is Lt and Eq.
    auto next = [&](char n) {
      if (pos_ < src_.size() && src_[pos_] == n) {
        ++pos_;
        return true;
      }
      return false;
    };
    switch (c) {
      case '+':
        Emit(Tok::Plus);
        return;
      case '-':
        Emit(Tok::Minus);
        return;
      case '*':
        Emit(Tok::Star);
        return;
      case '/':
        Emit(Tok::Slash);
        return;
      case '\\':
        Emit(Tok::Backslash);
        return;
      case '^':
        Emit(Tok::Caret);
        return;
      case '&':
        Emit(Tok::Amp);
        return;
      case '=':
        Emit(Tok::Eq);
        return;
      case '<':
        if (next('>')) {
          Emit(Tok::Ne);
        } else if (next('=')) {
          Emit(Tok::Le);
        } else {
          Emit(Tok::Lt);
        }
        return;
      case '>':
        Emit(next('=') ? Tok::Ge : Tok::Gt);
        return;
      case '(':
        Emit(Tok::LParen);
        return;
      case ')':
        Emit(Tok::RParen);
        return;
      case ',':
        Emit(Tok::Comma);
        return;
      case '.':
        Emit(Tok::Dot);
        return;
      default:
        break;
    }
    std::string shown;
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
      shown = std::string("\"") + c + "\"";
    } else {
      size_t n = Utf8SequenceLength(static_cast<unsigned char>(c));
      // Skips the rest of a multi-byte character so it gives one error instead of one per byte,
      // and never moves past the end when the source is cut off inside the character.
      pos_ += n - 1 < src_.size() - pos_ ? n - 1 : src_.size() - pos_;
      shown = "character";
    }
    Error(CompileErrorNumber::Syntax, "unexpected " + shown);
  }

  // A view of the caller's text, which must stay alive while scanning; the tokens hold their own
  // copies.
  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
  std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view source) {
  return Scanner(source).Run();
}

}  // namespace pf::script
