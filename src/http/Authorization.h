#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace myglobal {

// Looks url up in `entries` (AuthorizationEntry rows: URL prefix, TAB, ID, TAB, password).
// An entry matches when its prefix equals the start of url, letter case ignored; a prefix
// with no "/" after its "://" ends inside the host and matches only when the next byte of
// url is "/", ":", "?", "#" or the end, so "http://a.example" never matches
// "http://a.example.evil.net/". Empty prefixes are skipped. The longest prefix wins, the
// first of equally long ones. On a match sets id and password and returns true; otherwise
// returns false and leaves both untouched.
bool MG_Authorization(std::string_view url, const std::vector<std::string>& entries,
                      std::string& id, std::string& password);

// The same over `myglobal::Pref.AuthorizationList`.
bool MG_Authorization(std::string_view url, std::string& id, std::string& password);

}  // namespace myglobal
