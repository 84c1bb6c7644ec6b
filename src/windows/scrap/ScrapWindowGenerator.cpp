// The URL generator page: the pattern assembled from its fields, and its expansion into the
// list or the editor.

#include <string>
#include <vector>

#include "app/IntakeRefusals.h"
#include "app/myglobal.h"
#include "links/MakeRenbanList.h"
#include "windows/scrap/ScrapWindow.h"

void ScrapWindow::allEditfield2_TextChange(pf::TextField&) {
  MP_RenbanPreviw();
}

void ScrapWindow::allEditfield3_TextChange(pf::TextField&) {
  MP_RenbanPreviw();
}

void ScrapWindow::allEditfield4_TextChange(pf::TextField&) {
  MP_RenbanPreviw();
}

void ScrapWindow::allEditfield5_TextChange(pf::TextField&) {
  MP_RenbanPreviw();
}

void ScrapWindow::MP_RenbanPreviw() {
  const std::string start = allEditfield3->Text(), end = allEditfield4->Text();
  std::string pattern = allEditfield2->Text();
  if (!start.empty() || !end.empty()) pattern += "[" + start + "-" + end + "]";
  pattern += allEditfield5->Text();
  allEditfield1->SetText(pattern);
}

void ScrapWindow::allEditfield1_TextChange(pf::TextField& field) {
  const std::string text = field.Text();
  PushButton2->SetEnabled(text.find('[') != std::string::npos &&
                          text.find(']') != std::string::npos);
}

bool ScrapWindow::allEditfield1_KeyDown(pf::TextField&, const std::string& key) {
  if (key != "\r" && key != "\x03") return false;
  // A disabled button does not act, as with a click.
  if (PushButton2->Enabled()) PushButton2->Push();
  return true;
}

void ScrapWindow::PushButton2_Action(pf::PushButton&) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  std::vector<std::string> urls;
  myglobal::MG_MakeRenbanList(allEditfield1->Text(), urls, CheckBox1->Value() ? 1 : 2);
  if (RadioButton1->Value()) {
    if (urls.empty()) return;
    for (const std::string& url : urls) MP_AddDownloadItem(url);
    MP_KirikaeURLlist();
    return;
  }
  std::string text;
  for (size_t i = 0; i < urls.size(); ++i) {
    if (i > 0) text += myglobal::CL;
    text += urls[i];
  }
  // Hidden while its text is replaced: a long text is laid out once.
  EditField2->SetVisible(false);
  EditField2->SetText(text);
  EditField2->SetVisible(true);
  MP_KirikaeEditor();
}
