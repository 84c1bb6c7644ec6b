#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

// A text encoding as a small value. The default value is "no encoding": bytes that carry
// no tag (what comes off the wire before anyone names a character set).
class Encoding {
 public:
  enum class Id : uint8_t {
    None,
    UTF8,
    UTF16,    // byte order from the BOM (or guessed); written big-endian with a BOM
    UTF16BE,  // no BOM written; a leading BOM is skipped when read
    UTF16LE,
    ShiftJIS,  // the Windows code page 932 flavour that Japanese pages use
    EUCJP,
    ISO2022JP,
    Latin1,
    Windows1252,
    ASCII,
  };

  constexpr Encoding() = default;
  constexpr explicit Encoding(Id id) : id_(id) {}

  constexpr Id id() const { return id_; }
  constexpr bool IsNone() const { return id_ == Id::None; }
  constexpr explicit operator bool() const { return id_ != Id::None; }
  constexpr bool operator==(const Encoding&) const = default;

  // The preferred Internet (IANA) name: "UTF-8", "Shift_JIS", "EUC-JP"...; "" for none.
  std::string_view InternetName() const;

  // Looks an encoding up by an Internet charset name or one of its usual aliases, letter
  // case and surrounding blanks or quotes ignored ("x-sjis", "cp932", "utf8"...).
  // Unknown names give no encoding.
  static Encoding FromInternetName(std::string_view name);

 private:
  Id id_ = Id::None;
};

namespace Encodings {
inline constexpr Encoding None{};
inline constexpr Encoding UTF8{Encoding::Id::UTF8};
inline constexpr Encoding UTF16{Encoding::Id::UTF16};
inline constexpr Encoding UTF16BE{Encoding::Id::UTF16BE};
inline constexpr Encoding UTF16LE{Encoding::Id::UTF16LE};
inline constexpr Encoding ShiftJIS{Encoding::Id::ShiftJIS};
inline constexpr Encoding EUCJP{Encoding::Id::EUCJP};
inline constexpr Encoding ISO2022JP{Encoding::Id::ISO2022JP};
inline constexpr Encoding Latin1{Encoding::Id::Latin1};
inline constexpr Encoding Windows1252{Encoding::Id::Windows1252};
inline constexpr Encoding ASCII{Encoding::Id::ASCII};
}  // namespace Encodings

// Looks an encoding up by its Internet charset name.
inline Encoding GetInternetTextEncoding(std::string_view name) {
  return Encoding::FromInternetName(name);
}

}  // namespace pf
