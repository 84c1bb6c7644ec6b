#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace myglobal {

// The proxy choice that stands for "a random line of ProxyList".
inline constexpr std::string_view kRandomProxy =
    "\xE3\x83\xA9\xE3\x83\xB3\xE3\x83\x80\xE3\x83\xA0";  // ランダム

// The proxy list file of the preference folder: one "host:port" a line.
inline constexpr std::string_view kProxyListFileName = "ProxyList";

// For `setting` other than exactly "ランダム" (bytes compared): the setting itself, also
// when empty. For "ランダム": one non-empty line of `proxyList` (lines end at CR, LF or
// CR LF) picked by `pick(count)` (which returns an index below count), or "" when none.
std::string MG_RandomProxy(std::string_view setting, std::string_view proxyList,
                           const std::function<size_t(size_t)>& pick);

// The same with the file "ProxyList" of the preference folder and a random pick. A missing
// file gives ""; a run-time error shows "Error<MP_RandomProxyG>" and gives "".
std::string MG_RandomProxy(std::string_view setting);

}  // namespace myglobal
