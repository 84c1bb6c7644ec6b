#include "app/UrlLength.h"

#include <cstdint>
#include <string>

#include "app/LogModule.h"
#include "http/Url.h"
#include "platform/text/Utf8.h"

namespace myglobal {

namespace {
constexpr int64_t kShownCharacters = 100;
}

bool MG_UrlTooLong(std::string_view url, std::string_view where) {
  if (url.size() <= kMaxUrlBytes) return false;
  LogModule::MG_ErrorLogPrint(
      "URL Error - " + std::string(where) + " a URL of " + std::to_string(url.size()) +
      " bytes, over " + std::to_string(kMaxUrlBytes) +
      ", was not queued: " + pf::Left(http::RemoveUserInfo(url), kShownCharacters) + "...");
  return true;
}

}  // namespace myglobal
