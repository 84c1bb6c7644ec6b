#pragma once

#include <array>
#include <string>
#include <string_view>

// One URL filter set as one line of "FilterPref": ten fields, each followed by Chr(2).
struct FilterSetRecord {
  static constexpr std::string_view kFileName = "FilterPref";
  static constexpr int kFields = 10;
  static constexpr char kSeparator = '\x02';

  std::array<std::string, kFields> fields{};

  const std::string& Name() const { return fields[0]; }

  // Fields past the record's end are empty.
  static FilterSetRecord Parse(std::string_view line);
  // Every field followed by Chr(2); CR, LF and Chr(2) inside a field are taken out so the
  // record stays one line with its ten fields.
  std::string Compose() const;
};
