// A form of a page as the form window reads it: normalised, parsed into rows, its data
// composed and its action resolved. Input: the form's text, 0xFF, the page's URL.
#include <string>

#include "FuzzSupport.h"
#include "items/FormParser.h"
#include "items/FormText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data, size), 2);
  const std::string form = FormText::Normalise(FormText::RemoveComments(parts[0]));
  (void)FormText::MP_HTMLsep(parts[0], "name=");
  const FormParser parsed = FormParser::Parse(form);
  if (!parsed.accepted) return 0;
  (void)FormParser::Data(parsed.rows);
  (void)FormParser::Resolve(parts[1].empty() ? "http://h.example/d/p.html" : parts[1],
                            parsed.action);
  return 0;
}
