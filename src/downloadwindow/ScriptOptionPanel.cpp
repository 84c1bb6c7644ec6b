/*
 * Fills a window's option members from a script's declaration and reads them back into the stored
 * options. Build parks everything, then gives each declared item the member of its kind and slot.
 * Store has no declaration to go by: it tells the members in use by the rows, captions and enabled
 * state Build left, so Park's clearing keeps one script's leftovers from being stored for the
 * next.
 */
#include "downloadwindow/ScriptOptionPanel.h"

#include <string>

#include "platform/core/Dictionary.h"
#include "prefs/LineText.h"
#include "scripts/ScriptOptionDeclaration.h"

namespace ScriptOptionPanel {

namespace {

// The size is kept, so a box 112 wide and 20 high still reaches x = 12, but it ends at y = -80,
// above the window.
constexpr int kParked = -100;

void Park(pf::Control& c) {
  c.SetBounds({kParked, kParked, c.Width(), c.Height()});
}

void Place(pf::Control& c, int left, int top, const ScriptOptionItem& o) {
  c.SetBounds({left + o.x, top + o.y, o.w, o.h});
}

}  // namespace

void Park(const Members& m) {
  for (int n = 0; n < 5; ++n) {
    pf::PopupMenu& popup = m.popup(n);
    // Disabled before it is emptied, so a change handler that checks Enabled ignores the clearing.
    popup.SetEnabled(false);
    popup.DeleteAllRows();
    Park(popup);
    pf::Label& label = m.label(n);
    Park(label);
    label.SetText("");
    pf::CheckBox& box = m.box(n);
    box.SetEnabled(false);
    box.SetCaption("");
    Park(box);
    pf::TextField& field = m.field(n);
    field.SetEnabled(false);
    field.SetText("");
    Park(field);
  }
}

void Build(const Members& m, int left, int top, std::string_view file, std::string_view spec,
           const ScriptOptionFile::Options& options) {
  Park(m);
  for (const ScriptOptionItem& o : ParseScriptOptionSpec(spec)) {
    const std::string key = ScriptOptionFile::Key(file, o.kind, o.slot);
    // Kept apart from the value so that a stored empty text still wins over the declared default.
    const bool stored = options.HasKey(key);
    const std::string value = stored ? options.Value(key) : std::string();
    if (o.kind == 'P') {
      pf::PopupMenu& popup = m.popup(o.slot);
      popup.SetEnabled(false);
      popup.DeleteAllRows();
      Place(popup, left, top, o);
      for (const std::string& row : ScriptOptionPopupRows(o.text)) popup.AddRow(row);
      const int chosen = stored ? prefs::LeadingInt32(value) : 0;
      // The rows must be in before this, as the range is checked against them: with three rows a
      // stored "3" falls back to 0.
      popup.SetListIndex(chosen >= 0 && chosen < popup.ListCount() ? chosen : 0);
      popup.SetHelpTag(o.help);
      popup.SetEnabled(true);
    } else if (o.kind == 'S') {
      pf::Label& label = m.label(o.slot);
      label.SetText("");
      Place(label, left, top, o);
      label.SetText(o.text);
      label.SetHelpTag(o.help);
    } else if (o.kind == 'C') {
      pf::CheckBox& box = m.box(o.slot);
      box.SetEnabled(false);
      box.SetCaption("");
      Place(box, left, top, o);
      box.SetHelpTag(o.help);
      const ScriptOptionCheck check = ScriptOptionCheckDefault(o.text);
      box.SetCaption(check.caption);
      // A stored value other than "1" unticks the box, even one that is ticked by default.
      box.SetValue(stored ? value == "1" : check.ticked);
      box.SetEnabled(true);
    } else {  // 'T'
      pf::TextField& field = m.field(o.slot);
      field.SetEnabled(false);
      field.SetText("");
      Place(field, left, top, o);
      field.SetPassword(o.flag == "1");
      field.SetText(stored ? value : o.text);
      field.SetHelpTag(o.help);
      field.SetEnabled(true);
    }
  }
}

void Store(const Members& m, std::string_view file, const pf::Control& changed,
           ScriptOptionFile::Options& options, ScriptOptionFile::Edits& edits) {
  auto put = [&](char kind, int n, const pf::Control& member, const std::string& value) {
    const std::string key = ScriptOptionFile::Key(file, kind, n);
    const std::string folded = pf::FoldAsciiCase(key);
    // The edited member is known by its address, so `changed` must be the window's own control,
    // not a copy.
    if (&member == &changed) {
      edits.edited.insert(folded);
    } else if (edits.edited.count(folded) == 0) {
      edits.shown.insert(folded);
    }
    options.Value(key, ScriptOptionFile::StoredValue(value));
  };
  for (int n = 0; n < 5; ++n) {
    const pf::PopupMenu& popup = m.popup(n);
    if (popup.ListCount() > 0) put('P', n, popup, std::to_string(popup.ListIndex()));
    const pf::CheckBox& box = m.box(n);
    if (!box.Caption().empty()) put('C', n, box, box.Value() ? "1" : "0");
    const pf::TextField& field = m.field(n);
    if (field.Enabled()) put('T', n, field, field.Text());
  }
}

}  // namespace ScriptOptionPanel
