/*
 * Scans the text of one HTML form into field rows and builds the data to send from such rows.
 * Parse searches for literal lower-case tags and attributes, cuts the form at each tag and reads
 * the attributes with MP_HTMLsep. The rows can be edited before they come to Data. What value and
 * elements mean depends on the row's type, so Parse, Data and the editing code must agree on it.
 */
#include "items/FormParser.h"

#include "http/URIed.h"
#include "http/UrlResolve.h"
#include "items/FormText.h"
#include "platform/text/Bytes.h"

namespace {

// The pieces of `text` after each `separator` (the text before the first is left out).
std::vector<std::string> After(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t at = text.find(separator);
  while (at != std::string::npos) {
    const size_t from = at + separator.size();
    const size_t next = text.find(separator, from);
    pieces.push_back(
        text.substr(from, next == std::string::npos ? std::string::npos : next - from));
    at = next;
  }
  return pieces;
}

std::string Before(const std::string& text, const std::string& end) {
  // Without `end` the whole text comes back, so an unclosed tag runs to the end of its piece.
  return text.substr(0, text.find(end));
}

bool Is(const std::string& a, const char* b) {
  return pf::TextEq(a, b);
}

}  // namespace

FormParser FormParser::Parse(const std::string& form) {
  FormParser p;
  const std::string action = FormText::MP_HTMLsep(form, "action=");
  const std::string method = FormText::MP_HTMLsep(form, "method=");
  // A form with another method, or none, comes back with accepted false and no rows.
  if (!Is(method, "post") && !Is(method, "get")) return p;
  p.accepted = true;
  p.get = Is(method, "get");
  p.action = action;
  // The fields are counted at the very text they are cut at, so none is lost at the end.
  for (const std::string& piece : After(form, "<input")) {
    FormFieldRow row;
    const size_t typeAt = piece.find(" type=");
    const std::string type =
        typeAt == std::string::npos
            ? std::string()
            : FormText::MP_HTMLsep(Before(piece.substr(typeAt), ">"), " type=");
    // A piece runs on to the next input, so it is cut at ">" to keep the attributes of later
    // markup out.
    const std::string tag = Before(piece, ">");
    row.name = FormText::MP_HTMLsep(tag, " name=");
    const std::string v = FormText::MP_HTMLsep(tag, " value=");
    if (type.empty()) {
      row.type = "---";
    } else {
      row.type = type;
      if (Is(type, "radio") && tag.find(" checked") != std::string::npos) row.elements = "checked";
      // A check box's own value goes to elements, because Data takes a non-empty value to mean
      // checked.
      if (Is(type, "checkbox"))
        row.elements = v;
      else if (!v.empty())
        row.value = v;
    }
    p.rows.push_back(row);
  }
  for (const std::string& whole : After(form, "<select")) {
    const std::string piece = Before(whole, "</select>");
    FormFieldRow row;
    row.type = "select";
    row.name = FormText::MP_HTMLsep(piece, " name=");
    for (const std::string& option : After(piece, "<option ")) {
      const std::string tag = Before(option, ">");
      const std::string v = FormText::MP_HTMLsep(tag, "value=");
      if (pf::InStr(tag, "selected") > 0) row.value = v;
      // Each value is closed by a TAB, so an empty value still counts as an option when the list
      // is split.
      row.elements += v + "\t";
    }
    p.rows.push_back(row);
  }
  for (const std::string& piece : After(form, "<textarea")) {
    const std::string tag = Before(piece, ">");
    FormFieldRow row;
    row.type = "textarea";
    row.name = FormText::MP_HTMLsep(tag, " name=");
    row.value = FormText::MP_HTMLsep(tag, " value=");
    p.rows.push_back(row);
  }
  return p;
}

std::string FormParser::Data(const std::vector<FormFieldRow>& rows) {
  std::string data;
  auto add = [&](const FormFieldRow& r) {
    if (!data.empty()) data += "&";
    data += URIed::URLencode(r.name) + "=" + URIed::URLencode(r.value);
  };
  for (const auto& r : rows) {
    if (Is(r.type, "text") || Is(r.type, "password") || Is(r.type, "hidden") ||
        Is(r.type, "image") || Is(r.type, "textarea") || Is(r.type, "select") || r.type == "---")
      add(r);
    else if (Is(r.type, "checkbox") && !r.value.empty())
      add(r);
    else if (Is(r.type, "radio") && Is(r.elements, "checked"))
      add(r);
  }
  // Submit rows get a second pass, so they end the data wherever they stand among the rows.
  for (const auto& r : rows)
    if (Is(r.type, "submit")) add(r);
  return data;
}

std::string FormParser::Resolve(const std::string& page, const std::string& action) {
  // Returning early keeps the page's address whole; resolving an empty reference would drop its
  // fragment.
  if (action.empty()) return page;
  return http::ResolveReference(page, action);
}
