#pragma once

#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

// The localized-string lookup behind the string tables. A translation is looked up by key
// for a language; the empty language code means the user's own (LC_ALL, LC_MESSAGES, LANG).
// Translations come from outside the program: "strings/<language>.txt" in the resources
// folder, one "key TAB text" per line, read the first time that language is asked for, or
// installed by code.
namespace app {

std::string LocalizedString(std::string_view key, std::string_view builtIn,
                            std::string_view language);

// The user's language: the part of the locale name before "_", "." or "@" ("ja" for
// "ja_JP.UTF-8"); "" for the C and POSIX locales.
std::string UserLanguage();

// Adds or replaces one translation.
void SetTranslation(std::string_view language, std::string_view key, std::string_view text);
// Reads "key TAB text" lines of `file` into `language`; false when it cannot be read.
// A text may hold "\r" or "\n" for a line break.
bool LoadTranslations(std::string_view language, const pf::FolderItem& file);
// Forgets every translation, so that files are read again when asked for.
void ClearTranslations();

}  // namespace app
