/*
 * Turns the argument list into a filled ScriptToolOptions in one left-to-right pass, or into a
 * one-line error. Options may stand before, between or after the positional arguments, which are
 * collected and only checked once the loop ends. URL-translation mode has no switch of its own:
 * any option that needs it turns it on. Nothing is opened or read here, so a bad file name passes.
 */
#include "ScriptToolOptions.h"

#include <charconv>

// The stage range and default are repeated here by hand; keep them in step with the --stage check
// and the initial value in ScriptToolOptions.
const char* const kScriptToolUsage =
    "usage: quorvin-script [OPTION]... FILE [ANSWER]\n"
    "Runs a Quorvin script. FILE \"-\" reads the script from standard input; ANSWER answers\n"
    "every Input prompt that --answer does not.\n"
    "\n"
    "  --answer PROMPT=TEXT  answer Input(PROMPT) with TEXT (may repeat)\n"
    "  --trace               print each line's number to standard error as it runs\n"
    "  -h, --help            print this help and exit\n"
    "  -V, --version         print the version and exit\n"
    "\n"
    "URL-translation scripts (any of these runs FILE as one):\n"
    "  --stage N             run stage N (1 to 10, default 1) of the parts cut at //-Split-\n"
    "  --url URL             S_OriginalURL, the queued URL\n"
    "  --source FILE         S_Source, the fetched page of a page stage, read from FILE\n"
    "  --set NAME=VALUE      set an S_ variable (texts, numbers, True/False; may repeat)\n"
    "After a URL-translation run the script's variables follow a line \"-- outputs\", one\n"
    "NAME=VALUE a line, with CR, LF and backslash written as \\r, \\n and \\\\.\n"
    "\n"
    "Exit status: 0 the script ran to its end, 1 a run-time error, 2 a compile error or a\n"
    "bad command line.\n";

namespace {

// Cuts at the first '=', so "a=b=c" gives "a" and "b=c". "x=" gives an empty text, while "=x" is
// refused and leaves out untouched.
bool SplitPair(const std::string& text, std::pair<std::string, std::string>& out) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  out = {text.substr(0, eq), text.substr(eq + 1)};
  return true;
}

}  // namespace

std::optional<ScriptToolOptions> ParseScriptToolOptions(const std::vector<std::string>& args,
                                                        std::string& error) {
  ScriptToolOptions o;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like: "--url --trace" makes "--trace" the URL.
    // Advancing i keeps the loop from parsing it again; a still refers to the option itself.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version" || a == "-V") {
      o.version = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--answer" || a == "--set") {
      std::pair<std::string, std::string> pair;
      if (!value(v)) return std::nullopt;
      if (!SplitPair(v, pair)) {
        error = a + " wants NAME=VALUE, not \"" + v + "\"";
        return std::nullopt;
      }
      (a == "--answer" ? o.answers : o.sets).push_back(std::move(pair));
      if (a == "--set") o.translation = true;
    } else if (a == "--stage") {
      if (!value(v)) return std::nullopt;
      int n = 0;
      // The end check refuses "3x"; ec catches an empty or overflowing value.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 10) {
        error = "--stage wants a number from 1 to 10, not \"" + v + "\"";
        return std::nullopt;
      }
      o.stage = n;
      o.translation = true;
    } else if (a == "--url" || a == "--source") {
      if (!value(a == "--url" ? o.url : o.source)) return std::nullopt;
      o.translation = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      positional.push_back(a);
    }
  }
  // Comes before the positional checks so that --help works without a FILE, though an error met in
  // the loop still wins.
  if (o.help || o.version) return o;
  if (positional.empty() || positional.size() > 2) {
    error = positional.empty() ? "no script named" : "too many arguments";
    return std::nullopt;
  }
  o.file = positional[0];
  if (positional.size() == 2) o.answer = positional[1];
  return o;
}
