#pragma once

#include <string>
#include <string_view>

// Localized message texts; each takes a language code ("" = the user's language).
namespace S_ErrorText {

std::string Error_Startup(std::string_view language = {});

}  // namespace S_ErrorText
