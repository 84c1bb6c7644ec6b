#pragma once

#include <string>
#include <string_view>

namespace http {

// Makes a name from a URL, a Content-Disposition header, a script or the local API one safe
// path component: "/", ":", NUL and the other control bytes become blanks, blanks at both
// ends go, and the result is cut to at most 255 bytes on a UTF-8 character boundary (a short
// extension is kept). Gives "" when nothing usable is left ("", blanks, "." or ".."); the
// caller then falls back to its default name or fails.
std::string SafePathComponent(std::string_view name);

// A name the server chose (a Content-Disposition filename, the path a redirect leads to) made
// safe the same way, and never a hidden file: its leading dots become "_", so that no server
// writes a dot file such as ".bashrc" ("." gives "_", ".." gives "__").
std::string SafeServerName(std::string_view name);

// `name` numbered `n` ("a.bin" -> "a2.bin") as one safe path component: where the number
// would not fit in 255 bytes, the stem before it is cut (on a character boundary) instead.
std::string NumberedComponent(std::string_view name, int n);

}  // namespace http
