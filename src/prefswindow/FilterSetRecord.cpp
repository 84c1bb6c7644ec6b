/*
 * Converts a filter set between its ten fields and one stored line.
 */
#include "prefswindow/FilterSetRecord.h"

FilterSetRecord FilterSetRecord::Parse(std::string_view line) {
  FilterSetRecord r;
  size_t start = 0;
  // The scan stops after ten fields, so text past the tenth separator is dropped; a separator that
  // closes the line leaves start at line.size(), which find accepts.
  for (int k = 0; k < kFields && start <= line.size(); ++k) {
    const size_t end = line.find(kSeparator, start);
    r.fields[k] =
        std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return r;
}

std::string FilterSetRecord::Compose() const {
  std::string out;
  for (const std::string& f : fields) {
    for (char c : f)
      if (c != '\r' && c != '\n' && c != kSeparator) out += c;
    out += kSeparator;
  }
  return out;
}
