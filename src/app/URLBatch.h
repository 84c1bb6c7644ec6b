#pragma once

#include <string>
#include <string_view>
#include <vector>

// URL text as programs hand it over: lines end with LF, CR LF or CR. Every road that takes
// URL text (paste, drops, files, the command line, the clipboard, the local API) cuts it here,
// so that a list copied from any program gives one URL a line.
namespace URLBatch {

// The lines of the text; empty lines stay (the readers skip them).
std::vector<std::string> Lines(std::string_view text);

// The text with every line end made CR, the separator of a URL batch.
std::string Text(std::string_view text);

}  // namespace URLBatch
