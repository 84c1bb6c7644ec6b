#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/CheckBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TextField.h"
#include "scripts/ScriptOptionFile.h"

// The option panel of a URL-translation script over one window's four option arrays (five
// members each). The download window and the script window drive their own panels with it.
namespace ScriptOptionPanel {

struct Members {
  std::function<pf::PopupMenu&(int)> popup;
  std::function<pf::Label&(int)> label;
  std::function<pf::CheckBox&(int)> box;
  std::function<pf::TextField&(int)> field;
};

// Every member out of sight, empty, and (but the labels) disabled.
void Park(const Members& m);

// Parks the members, then lays out what `spec` declares at (left + x, top + y) with the
// values `options` holds for `file`. Each member is filled while disabled and enabled last,
// so building never counts as an edit. A stored popup index outside its rows selects row 0.
void Build(const Members& m, int left, int top, std::string_view file, std::string_view spec,
           const ScriptOptionFile::Options& options);

// Stores the members in use (popups with rows, boxes with a caption, enabled fields) under
// `file`'s keys. The key of `changed`, the member the user edited, goes to edits.edited; the
// others go to edits.shown unless the window edited them before.
void Store(const Members& m, std::string_view file, const pf::Control& changed,
           ScriptOptionFile::Options& options, ScriptOptionFile::Edits& edits);

}  // namespace ScriptOptionPanel
