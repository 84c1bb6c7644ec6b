// quorvin-script: runs a script as the application would, for script writers and tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "ScriptToolOptions.h"
#include "platform/script/Script.h"
#include "scripts/ScriptClass.h"
#include "scripts/ScriptStage.h"

namespace {

// The whole of a regular file (or standard input), or false with the system's reason.
bool ReadAll(const std::string& name, std::string& out, std::string& why) {
  // Standard input is duplicated so that the close below leaves descriptor 0 open. O_NONBLOCK
  // keeps open from hanging on a FIFO that has no writer; the fstat check then turns the FIFO
  // away.
  int fd = name == "-" ? dup(STDIN_FILENO) : open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // Zeroed so that S_ISDIR below reads a defined mode even when fstat itself fails; that case
  // reports "not a regular file".
  struct stat st {};
  if (name != "-" && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    close(fd);
    return false;
  }
  // Standard input is left out because dup shares its status flags with the original descriptor,
  // and a change would reach whoever else holds it.
  if (name != "-") fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  // Saved before close, which may overwrite errno. An empty file counts as success, since read
  // returns 0 at once; after a failed read, out may hold the part already read.
  const int err = errno;
  close(fd);
  if (n < 0) why = std::strerror(err);
  return n == 0;
}

// Keeps each value on one output line. The backslash is doubled so that the result can be
// reversed: a line feed becomes \n, while a backslash followed by the letter n becomes \\n.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

// Converts text to the property's declared type and stores it through the property's own setter.
// On failure it returns false with why filled in for main to print.
bool SetProperty(ScriptClass& context, const std::string& name, const std::string& text,
                 std::string& why) {
  const pf::ScriptContext::Property* p = context.FindProperty(name);
  // A property without a setter is refused like an unknown name. The size test must stay ahead of
  // the two index reads.
  if (!p || !p->set || name.size() < 2 || (name[0] != 'S' && name[0] != 's') || name[1] != '_') {
    why = "no S_ variable " + name + " to set";
    return false;
  }
  if (p->type.array) {  // each --set appends one element
    pf::ScriptValue array = p->get();
    if (array.Array()) array.Array()->items.emplace_back(pf::ScriptValue(text));
    return true;
  }
  // std::stoi, std::stoll and std::stod throw both for text that is no number and for one out of
  // range, so both end in the same message.
  try {
    switch (p->type.base) {
      case pf::ValueType::Boolean:
        if (text != "True" && text != "False" && text != "true" && text != "false") {
          why = name + " wants True or False";
          return false;
        }
        p->set(pf::ScriptValue(text[0] == 'T' || text[0] == 't'));
        return true;
      case pf::ValueType::Integer:
        p->set(pf::ScriptValue(static_cast<int32_t>(std::stoi(text))));
        return true;
      case pf::ValueType::Int64:
        p->set(pf::ScriptValue(static_cast<int64_t>(std::stoll(text))));
        return true;
      case pf::ValueType::Double:
        p->set(pf::ScriptValue(std::stod(text)));
        return true;
      default:
        p->set(pf::ScriptValue(text));
        return true;
    }
  } catch (const std::exception&) {
    why = name + " wants a number, not \"" + text + "\"";
    return false;
  }
}

// The variables a URL-translation stage hands back, in a fixed order.
void PrintOutputs(ScriptClass& c) {
  // Paired with flagNames by index: a flag added or moved here needs the same change there.
  const bool flags[] = {c.S_ScriptCheck,  c.S_SourceGetCheck, c.S_HeaderCheck,
                        c.S_DebugHTTPLog, c.S_DebugSource,    c.S_ZeroCheck};
  const char* flagNames[] = {"S_ScriptCheck",  "S_SourceGetCheck", "S_HeaderCheck",
                             "S_DebugHTTPLog", "S_DebugSource",    "S_ZeroCheck"};
  std::cout << "-- outputs\n";
  for (size_t i = 0; i < std::size(flags); ++i)
    std::cout << flagNames[i] << '=' << (flags[i] ? "True" : "False") << '\n';
  std::cout << "S_SplitNo=" << c.S_SplitNo << "\nS_SplitDownload=" << c.S_SplitDownload
            << "\nS_DownloadInterval=" << c.S_DownloadInterval << '\n';
  const std::pair<const char*, const std::string*> texts[] = {
      {"S_outURL", &c.S_outURL},
      {"S_inURL", &c.S_inURL},
      {"S_DownloadFileName", &c.S_DownloadFileName},
      {"S_Referer", &c.S_Referer},
      {"S_Cookie", &c.S_Cookie},
      {"S_Comment", &c.S_Comment},
      {"S_Container", &c.S_Container},
      {"S_FormText", &c.S_FormText},
  };
  for (const auto& [name, value] : texts) std::cout << name << '=' << Escaped(*value) << '\n';
  const std::pair<const char*, const pf::ScriptArrayRef*> arrays[] = {
      {"S_URLList", &c.S_URLList}, {"S_WindowCookie", &c.S_WindowCookie}};
  for (const auto& [name, array] : arrays) {
    // An unset array reference is treated as an empty list and prints nothing. Otherwise numbering
    // starts at 0, so two URLs give S_URLList(0) and S_URLList(1).
    const std::vector<std::string> items =
        *array ? (*array)->Strings() : std::vector<std::string>{};
    for (size_t i = 0; i < items.size(); ++i)
      std::cout << name << '(' << i << ")=" << Escaped(items[i]) << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options =
      ParseScriptToolOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "quorvin-script: " << error << "\n" << kScriptToolUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kScriptToolUsage;
    return 0;
  }
  if (options->version) {
    std::cout << "quorvin-script " QUORVIN_VERSION "\n";
    return 0;
  }
  std::string text, why;
  if (!ReadAll(options->file, text, why)) {
    std::cerr << "quorvin-script: cannot read " << options->file << ": " << why << "\n";
    return 2;
  }

  pf::Script script;
  ScriptClass context;
  std::string pageURL;
  if (options->translation) {
    const std::vector<std::string> stages = ScriptStage::Cut(text);
    // The parser only guarantees 1 to 10, so the real number of stages is checked here: --stage 3
    // on a script cut into two exits with 2. The lower bound of 1 keeps the index below from
    // wrapping.
    if (static_cast<size_t>(options->stage) > stages.size()) {
      std::cerr << "quorvin-script: the script has " << stages.size() << " stage(s), not "
                << options->stage << "\n";
      return 2;
    }
    script.Source = stages[static_cast<size_t>(options->stage) - 1];
    context.S_OriginalURL = options->url;
    if (!options->source.empty()) {
      std::string page;
      if (!ReadAll(options->source, page, why)) {
        std::cerr << "quorvin-script: cannot read " << options->source << ": " << why << "\n";
        return 2;
      }
      context.S_Source = pf::ScriptValue(std::move(page));
    }
    // Applied after --url and --source, in command-line order, and before S_SourceURL is read
    // below, so that a --set which changes S_SourceURL also changes the answer to GetURL.
    for (const auto& [name, value] : options->sets) {
      if (!SetProperty(context, name, value, why)) {
        std::cerr << "quorvin-script: " << why << "\n";
        return 2;
      }
    }
    // A page stage is asked for the page's URL; the first stage gets "".
    if (options->stage > 1) pageURL = context.S_SourceURL;
    // Only the address is handed over, so context must stay alive through Run; PrintOutputs then
    // reads the same object.
    script.Context = &context;
  } else {
    script.Source = std::move(text);
  }

  // The first matching --answer wins, even with an empty text, so "--answer GetURL=" hides the
  // page's URL. Next comes the page's URL for GetURL, but only when ANSWER is absent or empty. Any
  // other prompt gets ANSWER, or "" without one. Options and pageURL are captured by reference and
  // must outlive Run.
  script.Input = [&](const std::string& prompt) {
    for (const auto& [p, answer] : options->answers)
      if (p == prompt) return answer;
    if (options->translation && prompt == "GetURL" && options->answer.empty()) return pageURL;
    return options->answer;
  };
  script.Print = [](const std::string& line) { std::cout << line << '\n'; };
  script.CompilerError = [](int32_t line, int32_t number, const std::string& message) {
    std::cerr << "line " << line << ": error " << number << ": " << message << '\n';
  };
  script.RuntimeError = [](int32_t line, const pf::ScriptRuntimeError& e) {
    // Print does not flush, so pending script output is pushed out first and the error appears
    // after the lines that preceded it.
    std::cout.flush();
    std::cerr << "line " << line << ": runtime error: " << e.what() << '\n';
  };
  if (options->trace)
    script.Trace = [](int32_t line) {
      std::cout.flush();
      std::cerr << "trace: line " << line << '\n';
    };
  const pf::Script::Result result = script.Run();
  // A run-time error still prints the variables as they stood when the script stopped, with exit
  // status 1; after a compile error there are only the messages.
  if (options->translation && result != pf::Script::Result::CompileError) PrintOutputs(context);
  switch (result) {
    case pf::Script::Result::Ok:
      return 0;
    case pf::Script::Result::RuntimeError:
      return 1;
    case pf::Script::Result::CompileError:
      return 2;
  }
  return 0;
}
