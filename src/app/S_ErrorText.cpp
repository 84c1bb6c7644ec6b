/*
 * Looks up the startup error message by its key, passing an English text as the fallback.
 */
#include "app/S_ErrorText.h"

#include "app/LocalizedString.h"

namespace S_ErrorText {

std::string Error_Startup(std::string_view language) {
  return app::LocalizedString(
      "S_ErrorText.Error_Startup",
      "Media are locked. Since initial setting cannot be made, it cannot start.", language);
}

}  // namespace S_ErrorText
