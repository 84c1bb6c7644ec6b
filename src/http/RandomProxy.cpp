/*
 * Turns the proxy setting into the proxy to use, either the setting itself or a line drawn from a
 * list. The one-argument form loads the list and supplies the random pick, then leaves splitting
 * and choosing to the three-argument form.
 */
#include "http/RandomProxy.h"

#include <random>
#include <vector>

#include "platform/core/CatchAtEnd.h"
#include "platform/io/BinaryStream.h"
#include "prefs/PreferenceFolder.h"

namespace myglobal {

std::string MG_RandomProxy(std::string_view setting, std::string_view proxyList,
                           const std::function<size_t(size_t)>& pick) {
  if (setting != kRandomProxy) return std::string(setting);
  std::vector<std::string_view> lines;
  while (!proxyList.empty()) {
    size_t end = proxyList.find_first_of("\r\n");
    std::string_view line = proxyList.substr(0, end);
    // The LF of a CR LF pair leaves an empty piece here, so it adds no line.
    if (!line.empty()) lines.push_back(line);
    proxyList = end == std::string_view::npos ? std::string_view() : proxyList.substr(end + 1);
  }
  if (lines.empty()) return std::string();
  size_t index = pick(lines.size());
  return std::string(lines[index < lines.size() ? index : 0]);
}

std::string MG_RandomProxy(std::string_view setting) {
  if (setting != kRandomProxy) return std::string(setting);
  return pf::CatchAtEnd("MP_RandomProxyG", [&] {
    std::string list;
    pf::FolderItem folder = prefs::PreferenceFolder::Find();
    if (folder) {
      if (auto stream = pf::BinaryStream::Open(folder.Child(kProxyListFileName)))
        list = stream->ReadAll();
    }
    return MG_RandomProxy(setting, list, [](size_t count) {
      static std::mt19937 engine{std::random_device{}()};
      // The range includes both ends, hence count - 1; count is at least 1, because an empty list
      // returns before the pick.
      return std::uniform_int_distribution<size_t>(0, count - 1)(engine);
    });
  });
}

}  // namespace myglobal
