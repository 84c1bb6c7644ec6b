#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// The logins and the item's own cookies of one try of an item, asked by every request of
// every road (the probe, the single transfer, each segment and its retry, curl) for the URL it
// goes to, so that they all send the same: a login written in the item's URL and the item's own
// login go only to that URL's origin (scheme, host, port); any other origin gets the
// authorization list's entry when the list is on; the item's own cookies go only to the host
// of the item's URL.
class AttemptLogins {
 public:
  struct Login {
    bool set = false;  // false: the request keeps what its socket was reset to
    std::string id;
    std::string password;
    int32_t option = 0;  // 1 every request, 0 after a 401, other values never
  };
  struct Given {
    std::string url;                 // the item's URL as given, with any user:password@
    std::optional<Login> itemLogin;  // the item's own login (its settings), for that origin
    bool listOn = false;             // look other origins up in `list`
    int32_t listOption = 0;
    std::vector<std::string> list;         // AuthorizationEntry rows
    std::vector<std::string> itemCookies;  // "name=value", for the host of `url` only
  };

  AttemptLogins() = default;  // knows nothing: no login, no cookie
  explicit AttemptLogins(Given given);

  // The login a request to `url` carries. A login written in `url` itself comes first.
  Login For(std::string_view url) const;
  // The item's own cookies a request to `url` carries.
  std::vector<std::string> CookiesFor(std::string_view url) const;

  const std::string& GivenUrl() const { return given_.url; }

 private:
  bool OwnOrigin(std::string_view url) const;

  Given given_;
};

}  // namespace http
