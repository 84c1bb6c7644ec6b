/*
 * Builds the text of a run-time error report and shows it in a message box.
 */
#include "platform/core/CatchAtEnd.h"

#include "platform/core/MsgBox.h"

namespace pf {

void ReportRuntimeError(std::string_view className, std::string_view method,
                        std::exception_ptr /*error*/) {
  std::string text;
  // Without a class name the separating space goes too.
  if (!className.empty()) {
    text.append(className);
    text.push_back(' ');
  }
  text.append("Error<");
  text.append(method);
  text.push_back('>');
  MsgBox(text);
}

}  // namespace pf
