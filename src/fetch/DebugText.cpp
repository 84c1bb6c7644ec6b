#include "fetch/DebugText.h"

#include <array>

#include "http/Url.h"
#include "platform/text/Bytes.h"

namespace DebugText {

std::string MaskSecrets(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kSecret = {
      "Authorization:", "Proxy-Authorization:", "Cookie:", "Set-Cookie:"};
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(start, end - start);
    bool masked = false;
    for (std::string_view name : kSecret) {
      if (!pf::StartsWithText(line, name)) continue;
      out += line.substr(0, name.size());
      out += " ********";
      // The whole value goes, a bare CR inside it too (it ends no line); only the line's
      // own end stays.
      if (line.ends_with("\r\n"))
        out += "\r\n";
      else if (line.ends_with('\n'))
        out += '\n';
      masked = true;
      break;
    }
    if (!masked) out += line;
    start = end;
  }
  return http::RemoveUserInfoInText(out);
}

}  // namespace DebugText
