/*
 * Converts between the settings record and the text of its file. Composing puts out the version
 * lines and then walks ForEachPrefLine; reading walks the same table and takes one line per field.
 * ReadPrefValues accepts whatever it is given, so the caller has to consult CheckPrefVersion
 * first.
 */
#include "prefs/PrefFile.h"

#include <charconv>
#include <cmath>

#include "prefs/LineText.h"
#include "prefs/PrefLineTable.h"

namespace prefs {

namespace {

double LastFourBytes(std::string_view line) {
  return LeadingNumber(line.size() > 4 ? line.substr(line.size() - 4) : line);
}

std::string DoubleText(double value, Form form) {
  if (!std::isfinite(value)) value = 0.0;
  // In fixed notation the largest double takes 309 digits and the tiniest ones some 330
  // characters, so 400 is enough.
  char buffer[400];
  std::to_chars_result result;
  if (form == Form::Whole) {
    value = std::round(value);
    if (value == 0.0) return {};  // "#" placeholders show nothing for zero
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
  } else {
    if (value == 0.0) value = 0.0;  // no "-0"
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  }
  return std::string(buffer, result.ptr);
}

}  // namespace

PrefVersion CheckPrefVersion(std::string_view line1, std::string_view line2) {
  if (LastFourBytes(line2) > 4000) return PrefVersion::TooNew;
  // For our own pair, 3000 is not above 4000 and 4000 is not below 3000, so the file passes. An
  // empty first line counts as 0 and is too old.
  if (LastFourBytes(line1) < 3000) return PrefVersion::TooOld;
  return PrefVersion::Accepted;
}

std::string ComposePrefFile(const prefa& pref) {
  std::string out;
  out.reserve(4096);
  auto put = [&out](std::string_view text) {
    out += text;
    out += kLineEnd;
  };
  put(kWriterVersion);
  put(kReaderVersion);
  struct Writer {
    decltype(put)& emit;
    void operator()(const int32_t& v) { emit(std::to_string(v)); }
    void operator()(const std::string& v) { emit(OneLine(v)); }
    void operator()(Form form, const double& v) { emit(DoubleText(v, form)); }
  };
  ForEachPrefLine(pref, Writer{put});
  return out;
}

void ReadPrefValues(const std::vector<std::string>& lines, prefa& pref) {
  struct Reader {
    const std::vector<std::string>& lines;
    size_t next = 2;
    std::string_view Take() {
      // Advances even past the end, so every remaining field of a short file gets an empty line: 0
      // or an empty string.
      size_t at = next++;
      return at < lines.size() ? std::string_view(lines[at]) : std::string_view();
    }
    void operator()(int32_t& v) { v = LeadingInt32(Take()); }
    void operator()(std::string& v) { v = std::string(Take()); }
    void operator()(Form, double& v) { v = LeadingNumber(Take()); }
  };
  Reader reader{lines};
  ForEachPrefLine(pref, reader);
}

}  // namespace prefs
