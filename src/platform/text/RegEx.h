#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Regular expressions (PCRE syntax) over UTF-8 text, for user patterns and the header
// normalisers. Letter case is ignored unless CaseSensitive is set, as users' patterns expect.
// Positions are byte positions counted from 1. Bytes outside the matches are kept exactly, invalid
// UTF-8 included. Case-blind matching is Unicode-aware ("ſ" matches "s"): fixed ASCII rewrites that
// must keep byte lengths belong to pf::ReplaceAll instead.
namespace pf {

struct RegExMatch {
  struct Group {
    std::string text;
    int64_t position = 0;  // 1-based byte position; 0 when the group took no part
  };
  std::vector<Group> groups;  // 0 is the whole match

  int SubExpressionCount() const { return static_cast<int>(groups.size()); }
  const std::string& SubExpressionString(int i) const;  // "" for an unknown group
  int64_t SubExpressionStartB(int i) const;             // 0 for an unknown group
  const std::string& Text() const { return SubExpressionString(0); }
  int64_t Position() const { return SubExpressionStartB(0); }
};

class RegEx {
 public:
  struct Options {
    bool CaseSensitive = false;
    bool ReplaceAllMatches = false;
    bool Greedy = true;
    bool DotMatchAll = false;  // "." also matches line ends
    // false (the default): "^" and "$" also match at line ends
    bool TreatTargetAsOneLine = false;
  };

  RegEx();
  explicit RegEx(std::string_view searchPattern, std::string_view replacementPattern = {});
  ~RegEx();
  RegEx(RegEx&&) noexcept;
  RegEx& operator=(RegEx&&) noexcept;

  std::string SearchPattern;
  // "\1" or "$1" insert a group ("\0", "$0", "$&" the whole match); "\\" and "$$" a literal.
  std::string ReplacementPattern;
  Options options;

  // The first match at or after byte position start (1-based), or nullopt when there is
  // none or the pattern is rejected (ErrorText() then says why).
  std::optional<RegExMatch> Search(std::string_view text, int64_t start = 1) const;
  bool Matches(std::string_view text) const { return Search(text).has_value(); }
  // The text with the first match (every match with ReplaceAllMatches) replaced; the text
  // unchanged when nothing matches or the pattern is rejected.
  std::string Replace(std::string_view text) const;

  // Whether SearchPattern compiles, and the engine's message with its offset when it does not
  // ("missing closing parenthesis at offset 3"); "" when valid.
  bool IsValid() const;
  std::string ErrorText() const;

  // Bytes of target text mapped for the engine so far. The mapping of the last text is kept,
  // so a loop of searches over one text maps it once (tests read this to bound the work).
  int64_t MappedBytes() const { return mappedBytes_; }

 private:
  struct Compiled;
  struct Target;
  const Compiled& compiled() const;
  const Target& target(std::string_view text) const;
  mutable std::unique_ptr<Compiled> compiled_;
  mutable std::unique_ptr<Target> target_;
  mutable int64_t mappedBytes_ = 0;
};

// One-call forms, case ignored unless caseSensitive.
std::string RegExReplaceAll(std::string_view text, std::string_view pattern,
                            std::string_view replacement, bool caseSensitive = false);
std::optional<RegExMatch> RegExSearch(std::string_view text, std::string_view pattern,
                                      bool caseSensitive = false);

}  // namespace pf
