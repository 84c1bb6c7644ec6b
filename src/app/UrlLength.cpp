/*
 * Turns away URLs over the byte limit. The size test comes first, and an oversized URL is reported
 * both to the error log and to the user before the caller gets true.
 */
#include "app/UrlLength.h"

#include <cstdint>
#include <string>

#include "app/IntakeRefusals.h"
#include "app/LogModule.h"
#include "http/Url.h"
#include "platform/text/Utf8.h"

namespace myglobal {

namespace {
constexpr int64_t kShownCharacters = 100;
constexpr std::string_view kTooLongText = "64 KiB を超える URL のため、登録しませんでした: ";
}  // namespace

bool MG_UrlTooLong(std::string_view url, std::string_view where) {
  // A URL of exactly 65536 bytes passes; 65537 is refused.
  if (url.size() <= kMaxUrlBytes) return false;
  // Both messages quote this copy, while the byte count logged is the full URL's.
  const std::string shown = http::RemoveUserInfo(url);
  LogModule::MG_ErrorLogPrint("URL Error - " + std::string(where) + " a URL of " +
                              std::to_string(url.size()) + " bytes, over " +
                              std::to_string(kMaxUrlBytes) +
                              ", was not queued: " + pf::Left(shown, kShownCharacters) + "...");
  IntakeRefusals::Refuse(std::string(kTooLongText) + IntakeRefusals::Head(shown, kShownCharacters));
  return true;
}

}  // namespace myglobal
