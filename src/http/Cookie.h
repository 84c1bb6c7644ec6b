#pragma once

#include <string_view>

namespace myglobal {

// True when the cookie of `entry` (origin URL, Chr(1), Set-Cookie value with its attributes
// separated by ";") may be sent with a request for `url`:
// - the host of url equals the cookie's domain or ends with "." + that domain (its
//   "domain=" attribute with a leading "." removed, else the origin's host), and the
//   domain covers the origin's host too, so a server cannot set cookies for another site;
// - a "domain=" without a dot inside it (a bare suffix such as "com") is refused, unless it
//   is the origin's own host, which alone then gets the cookie;
// - url's path (with query) begins with the cookie's path ("path=", else the origin's
//   directory up to and including its last "/");
// - a cookie marked "Secure" goes only to https.
// Attribute names ignore case, values are trimmed; hosts compare without port, case ignored.
// An entry without Chr(1) or with an empty cookie text never matches. No side effects.
bool MG_Cookie(std::string_view url, std::string_view entry);

}  // namespace myglobal
