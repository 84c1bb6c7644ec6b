// The URL-translation script list of page 7 and its option panel: a click on a script lays
// out the controls its declaration asks for, relative to Placard1, with the stored values;
// each edit stores the values of all the script's option controls in p_URLTranslationOption,
// which OK writes to "ScriptURLTranslation".

#include <memory>

#include "platform/io/BinaryStream.h"
#include "platform/io/SaveFile.h"
#include "platform/text/Numbers.h"
#include "prefs/LineText.h"
#include "prefs/PreferenceFolder.h"
#include "prefswindow/Kankyou.h"
#include "scripts/ScriptFolder.h"
#include "scripts/ScriptHeader.h"
#include "scripts/ScriptOptionDeclaration.h"

namespace {

constexpr int kParked = -100;

void Place(pf::Control& c, const pf::Placard& origin, const ScriptOptionItem& o) {
  c.SetBounds({origin.Left() + o.x, origin.Top() + o.y, o.w, o.h});
}

std::string Key(const std::string& file, char kind, int slot) {
  return file + kind + static_cast<char>('0' + slot);
}

}  // namespace

// One row per ".usc" file of the URL-translation folder: name, description, declaration,
// file name.
void Kankyou::MP_TranslationList() {
  ListBox2->DeleteAllRows();
  const pf::FolderItem folder = ScriptFolder::Ensure(ScriptFolder::kURLTranslation);
  if (folder.IsNil()) return;
  for (int i = 1; i <= folder.Count(); ++i) {
    const pf::FolderItem entry = folder.Item(i);
    if (!ScriptHeader::IsScriptFileName(entry.Name()) || entry.Directory()) continue;
    std::unique_ptr<pf::BinaryStream> stream = pf::BinaryStream::Open(entry);
    if (!stream) continue;  // unreadable: passed over
    const ScriptListing l = ReadScriptListing(stream->ReadAll());
    ListBox2->AddRow(std::vector<std::string>{l.name, l.description, l.spec, entry.Name(), ""});
  }
}

bool Kankyou::ListBox2_CellClick(pf::ListBox& list, int row, int, int, int) {
  if (row < 0 || row >= list.ListCount()) return false;
  StaticText25->SetText(list.Cell(row, 1));
  for (int n = 0; n < 5; ++n) {
    pf::PopupMenu& popup = PopupMenuOption(n);
    popup.SetEnabled(false);
    popup.DeleteAllRows();
    popup.SetBounds({kParked, kParked, popup.Width(), popup.Height()});
    pf::Label& label = StaticTextOption(n);
    label.SetBounds({kParked, kParked, label.Width(), label.Height()});
    label.SetText("");
    pf::CheckBox& box = CheckBoxOption(n);
    box.SetEnabled(false);
    box.SetCaption("");
    box.SetBounds({kParked, kParked, box.Width(), box.Height()});
    pf::TextField& field = EditFieldOption(n);
    field.SetEnabled(false);
    field.SetText("");
    field.SetBounds({kParked, kParked, field.Width(), field.Height()});
  }
  const std::string file = list.Cell(row, 3);
  const pf::Placard& origin = *Placard1;
  // Every member is filled while disabled and enabled last, so building stores nothing.
  for (const ScriptOptionItem& o : ParseScriptOptionSpec(list.Cell(row, 2))) {
    const std::string key = Key(file, o.kind, o.slot);
    const bool stored = p_URLTranslationOption.HasKey(key);
    const std::string value = stored ? p_URLTranslationOption.Value(key).StringValue() : "";
    if (o.kind == 'P') {
      pf::PopupMenu& popup = PopupMenuOption(o.slot);
      popup.DeleteAllRows();
      Place(popup, origin, o);
      size_t start = 0;
      while (true) {
        const size_t comma = o.text.find(',', start);
        popup.AddRow(o.text.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      const int chosen = stored ? prefs::LeadingInt32(value) : 0;
      popup.SetListIndex(chosen >= 0 && chosen < popup.ListCount() ? chosen : 0);
      popup.SetHelpTag(o.help);
      popup.SetEnabled(true);
    } else if (o.kind == 'S') {
      pf::Label& label = StaticTextOption(o.slot);
      label.SetText("");
      Place(label, origin, o);
      label.SetText(o.text);
      label.SetHelpTag(o.help);
    } else if (o.kind == 'C') {
      pf::CheckBox& box = CheckBoxOption(o.slot);
      box.SetCaption("");
      Place(box, origin, o);
      box.SetHelpTag(o.help);
      const size_t comma = o.text.find(',');
      const std::string before = o.text.substr(0, comma);
      if (!before.empty()) {
        box.SetCaption(before);
        box.SetValue(true);
      } else {
        const size_t next = comma == std::string::npos ? comma : o.text.find(',', comma + 1);
        box.SetCaption(
            comma == std::string::npos
                ? ""
                : o.text.substr(comma + 1, next == std::string::npos ? next : next - comma - 1));
        box.SetValue(false);
      }
      if (stored) box.SetValue(value == "1");
      box.SetEnabled(true);
    } else if (o.kind == 'T') {
      pf::TextField& field = EditFieldOption(o.slot);
      field.SetText("");
      Place(field, origin, o);
      field.SetPassword(o.flag == "1");
      field.SetText(o.text);
      field.SetHelpTag(o.help);
      if (stored) field.SetText(value);
      field.SetEnabled(true);
    }
  }
  return false;
}

void Kankyou::PopupMenuOption_Change(pf::PopupMenu& popup) {
  if (popup.Enabled()) MP_ScriptURLTranslationOptionSet();
}
void Kankyou::CheckBoxOption_Action(pf::CheckBox& box) {
  if (box.Enabled()) MP_ScriptURLTranslationOptionSet();
}
void Kankyou::EditFieldOption_TextChange(pf::TextField& field) {
  if (field.Enabled()) MP_ScriptURLTranslationOptionSet();
}

void Kankyou::MP_ScriptURLTranslationOptionSet() {
  const int row = ListBox2->ListIndex();
  if (row < 0) return;
  const std::string file = ListBox2->Cell(row, 3);
  for (int n = 0; n < 5; ++n) {
    pf::PopupMenu& popup = PopupMenuOption(n);
    if (popup.ListCount() > 0)
      p_URLTranslationOption.Value(Key(file, 'P', n), pf::Str(popup.ListIndex()));
    pf::CheckBox& box = CheckBoxOption(n);
    if (!box.Caption().empty())
      p_URLTranslationOption.Value(Key(file, 'C', n), box.Value() ? "1" : "0");
    pf::TextField& field = EditFieldOption(n);
    if (field.Enabled()) p_URLTranslationOption.Value(Key(file, 'T', n), field.Text());
  }
}

// Key, value, empty line per entry; owner-only (a field may be a password) and atomic. Line
// ends are taken out of a value so the records keep their three-line rhythm.
bool Kankyou::MP_ScriptURLTranslationPrefWrite() {
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (folder.IsNil()) return false;
  pf::SaveFile out(folder.Child(std::string(kScriptOptionFileName)), /*ownerOnly=*/true);
  if (!out.Open()) return false;
  out.SetDelimiter(std::string(prefs::kLineEnd));
  for (int i = 0; i < static_cast<int>(p_URLTranslationOption.Count()); ++i) {
    const std::string& key = p_URLTranslationOption.Key(i);
    out.WriteLine(prefs::OneLine(key));
    out.WriteLine(prefs::OneLine(p_URLTranslationOption.Value(key).StringValue()));
    out.WriteLine("");
  }
  return out.Commit();
}
