/*
 * Picks the login and cookies for one request from the URL it goes to. For tries its sources in
 * falling precedence and strips line breaks only from the winner, at the end, so that each source
 * passes the same filter. Both lookups only read given_, so they may be called in any order.
 */
#include "http/AttemptLogins.h"

#include <utility>

#include "http/Authorization.h"
#include "http/HeaderField.h"
#include "http/Url.h"

namespace http {

namespace {

// A login written in the URL: sent with every request, as a browser does.
std::optional<AttemptLogins::Login> WrittenLogin(std::string_view url) {
  const std::optional<Url> u = ParseUrl(url);
  if (!u || !u->hasUserInfo || u->userInfo.empty()) return std::nullopt;
  return AttemptLogins::Login{.set = true, .id = u->User(), .password = u->Password(), .option = 1};
}

}  // namespace

AttemptLogins::AttemptLogins(Given given) : given_(std::move(given)) {}

bool AttemptLogins::OwnOrigin(std::string_view url) const {
  // Equal text counts without asking SameOrigin, so the given URL is its own origin even if it
  // does not parse.
  return url == given_.url || SameOrigin(url, given_.url);
}

AttemptLogins::Login AttemptLogins::For(std::string_view url) const {
  std::optional<Login> login = WrittenLogin(url);
  if (!login && OwnOrigin(url)) {
    login = WrittenLogin(given_.url);
    if (!login) login = given_.itemLogin;
  }
  if (!login && given_.listOn) {
    // Set before the lookup: a URL with no entry in the list still gets set = true and the list's
    // option, with empty id and password.
    login = Login{.set = true, .id = {}, .password = {}, .option = given_.listOption};
    std::string id, password;
    if (myglobal::MG_Authorization(url, given_.list, id, password)) {
      login->id = std::move(id);
      login->password = std::move(password);
    }
  }
  if (!login) return {};
  // Credentials go into a header line: no byte of them may end it.
  login->id = StripLineBreaks(login->id);
  login->password = StripLineBreaks(login->password);
  return *login;
}

std::vector<std::string> AttemptLogins::CookiesFor(std::string_view url) const {
  if (given_.itemCookies.empty()) return {};
  const std::optional<Url> to = ParseUrl(url);
  const std::optional<Url> own = ParseUrl(given_.url);
  // A URL that does not parse gets the cookies only when it is the given text itself.
  const bool sameHost = url == given_.url || (to && own && to->host == own->host);
  return sameHost ? given_.itemCookies : std::vector<std::string>();
}

}  // namespace http
