#pragma once

#include <string>
#include <vector>

// One row of the form window's field list: "Type", "Name", "Value", "Elements".
struct FormFieldRow {
  std::string type;  // an input's type as written, "---" without one, "select", "textarea"
  std::string name;
  std::string value;     // what the field sends (a check box: its value while checked)
  std::string elements;  // a check box's own value, "checked" for a chosen radio, a select's
                         // option values each followed by TAB
};

// One form of a page, read by a small scanner of fixed byte strings (the text is normalised
// by FormText::Normalise first), the form's data, and its action made absolute.
struct FormParser {
  bool accepted = false;  // the method is "post" or "get"
  std::string action;
  bool get = false;
  std::vector<FormFieldRow> rows;  // inputs, then selects, then text areas

  static FormParser Parse(const std::string& form);

  // name=value pairs, percent-encoded, joined by "&": every field but submits, check boxes
  // only while checked, radios only when chosen, then every submit row.
  static std::string Data(const std::vector<FormFieldRow>& rows);

  // The action resolved against the page by RFC 3986; an empty action is the page itself.
  static std::string Resolve(const std::string& page, const std::string& action);
};
