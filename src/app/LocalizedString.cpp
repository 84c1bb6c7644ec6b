#include "app/LocalizedString.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "platform/io/StandardFolder.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Bytes.h"

namespace app {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct Translations {
  std::map<std::string, Table, std::less<>> byLanguage;
  std::set<std::string, std::less<>> filesTried;
};

Translations& State() {
  static Translations state;
  return state;
}

std::string Unescape(std::string_view text) {
  std::string out = pf::ReplaceAllB(text, "\\r", "\r");
  out = pf::ReplaceAllB(out, "\\n", "\r");
  return out;
}

// Reads the language's file from the resources folder the first time it is asked for.
void LoadBundled(std::string_view language) {
  Translations& state = State();
  if (language.empty() || state.filesTried.count(language)) return;
  state.filesTried.emplace(language);
  pf::FolderItem folder = pf::StandardFolder::Resources();
  if (folder.IsNil()) return;
  pf::FolderItem strings = folder.Child("strings");
  if (strings.IsNil()) return;
  pf::FolderItem file = strings.Child(std::string(language) + ".txt");
  if (!file.IsNil() && file.Exists()) LoadTranslations(language, file);
}

}  // namespace

std::string UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of("_.@"));
    if (locale == "C" || locale == "POSIX") return {};
    return locale;
  }
  return {};
}

std::string LocalizedString(std::string_view key, std::string_view builtIn,
                            std::string_view language) {
  const std::string lang = language.empty() ? UserLanguage() : std::string(language);
  if (lang.empty()) return std::string(builtIn);
  LoadBundled(lang);
  const Translations& state = State();
  auto table = state.byLanguage.find(lang);
  if (table == state.byLanguage.end()) return std::string(builtIn);
  auto found = table->second.find(key);
  return found == table->second.end() ? std::string(builtIn) : found->second;
}

void SetTranslation(std::string_view language, std::string_view key, std::string_view text) {
  State().byLanguage[std::string(language)][std::string(key)] = std::string(text);
}

bool LoadTranslations(std::string_view language, const pf::FolderItem& file) {
  std::unique_ptr<pf::TextInputStream> in = pf::TextInputStream::Open(file);
  if (!in) return false;
  while (!in->Eof()) {
    std::string line = in->ReadLine();
    const size_t tab = line.find('\t');
    if (line.empty() || tab == std::string::npos || tab == 0) continue;
    SetTranslation(language, line.substr(0, tab), Unescape(line.substr(tab + 1)));
  }
  return true;
}

void ClearTranslations() {
  State().byLanguage.clear();
  State().filesTried.clear();
}

}  // namespace app
