/*
 * Drives the script page of the download window against script files written into a temporary
 * application folder. Showing the page fills the list from that folder, selecting a row builds
 * option controls from the script's option line, and changing a control saves its value to an
 * options file. The tests follow that path and compare the bytes of the file. The application
 * folder and the preferences are shared global state, so the folder is set before a window opens
 * and reset afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WindowFixture.h"
#include "app/App.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/ui/Desktop.h"
#include "scripts/ScriptFolder.h"
#include "scripts/ScriptLoader.h"

namespace {

// Lines end in CR: title, description, free comment, then the option line. An option is a kind
// letter and number, left and top, width and height, then its text: P0:64,0:120,20 becomes pop-up
// 0, 64 px from the panel's left edge and 120 px wide, with three rows. The comma before "Keep
// source names" goes with a box that starts unticked.
const char kSample[] =
    "'TR;Sample links\r'Rewrites the links of the sample site.\r'any comment\r"
    "'//'S0:0,2:60,20:Quality;P0:64,0:120,20:low,middle,high::Picture quality;"
    "C1:0,28:200,20:,Keep source names;T2:64,54:120,22::1:Password for the site\r"
    "Print 1\r";
// No comma before "Fast", so this box starts ticked. The file is saved with an upper-case
// extension, which the list must accept too.
const char kOther[] = "'TR;Other\r'Another one.\r'//'C0:5,5:100,20:Fast;\r";

class DownloadWindowScriptPageTest : public WindowFixture {
 protected:
  // The base set-up runs first because the paths are built on its home folder. The .txt file has a
  // script-like first line but must stay out of the list, which is why the tests count two rows.
  void SetUp() override {
    WindowFixture::SetUp();
    app_ = home_.path().toStdString() + "/bin";
    ScriptFolder::SetApplicationFolder(pf::FolderItem(app_));
    Write(app_ + "/Script/URLTranslation/sample.usc", kSample);
    Write(app_ + "/Script/URLTranslation/other.USC", kOther);
    Write(app_ + "/Script/URLTranslation/notes.txt", "'x;y\r");
  }
  // The application folder is static, so it would otherwise still name this test's folder in the
  // next test.
  void TearDown() override {
    WindowFixture::TearDown();
    ScriptFolder::SetApplicationFolder(pf::FolderItem());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk on return;
    // binary mode keeps each CR as written.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string optionPath() const { return app_ + "/pref/ScriptURLTranslation"; }
  // A missing file reads as an empty string, so a test that must tell the two apart asks the file
  // system instead.
  std::string Options() const {
    std::ifstream in(optionPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Shows the script page of a new window.
  pf::Ref<DownloadWindow> Shown() {
    std::filesystem::create_directories(app_ + "/pref");
    auto w = Open();
    w->PagePanel1->SetValue(1);
    return w;
  }
  // Finds a row by the file name in column 3, so no test depends on the order of the folder
  // listing; -1 when the file is not listed.
  static int Row(DownloadWindow& w, const std::string& file) {
    for (int r = 0; r < w.ScriptListBox1->ListCount(); ++r) {
      if (w.ScriptListBox1->Cell(r, 3) == file) return r;
    }
    return -1;
  }
  static void Click(DownloadWindow& w, int row) {
    w.ScriptListBox1->SetListIndex(row);
    w.ScriptListBox1->Event_CellClick(row, 0, 1, 1);
  }
  std::string app_;
};

TEST_F(DownloadWindowScriptPageTest, ShowingThePageListsTheScriptsAndSetsTheBoxes) {
  // The preferences are set before the page is shown, since showing it is what copies them into
  // the check boxes.
  myglobal::Pref.URLTranslation = 1;
  myglobal::Pref.Debug = 1;
  auto w = Shown();
  ASSERT_EQ(w->ScriptListBox1->ListCount(), 2);
  const int r = Row(*w, "sample.usc");
  ASSERT_GE(r, 0);
  EXPECT_EQ(w->ScriptListBox1->Cell(r, 0), "Sample links");
  EXPECT_EQ(w->ScriptListBox1->Cell(r, 1), "Rewrites the links of the sample site.");
  EXPECT_EQ(w->ScriptListBox1->Cell(r, 2).substr(0, 21), "S0:0,2:60,20:Quality;");
  EXPECT_GE(Row(*w, "other.USC"), 0);
  EXPECT_EQ(w->ScriptListBox1->ListIndex(), -1);
  EXPECT_TRUE(w->ScriptCheckBox2->Value());
  EXPECT_FALSE(w->ScriptCheckBox1->Value());
  EXPECT_TRUE(w->ScriptCheckBox3->Value());
  EXPECT_EQ(myglobal::Pref.URLTranslationTiming, 0);

  // A user's tick stores all three boxes; unticking the switch disables the page.
  w->ScriptCheckBox1->SetValue(true);
  EXPECT_EQ(myglobal::Pref.URLTranslationTiming, 1);
  w->ScriptCheckBox2->SetValue(false);
  EXPECT_EQ(myglobal::Pref.URLTranslation, 0);
  // The third box is disabled by now but still ticked, so the stored value stays 1.
  EXPECT_EQ(myglobal::Pref.Debug, 1);
  EXPECT_FALSE(w->ScriptListBox1->Enabled());
  EXPECT_FALSE(w->ScriptPushButton1->Enabled());
  EXPECT_FALSE(w->ScriptCheckBox3->Enabled());
}

TEST_F(DownloadWindowScriptPageTest, AClickBuildsThePanelWithoutStoringAndAChangeSavesIt) {
  // A record is the file name with the control's letter and number, CR, the value, then two CRs.
  // The pop-up has rows 0 to 2, so the stored 7 falls back to row 0.
  Write(optionPath(), "sample.uscP0\r7\r\rsample.uscT2\rkept\r\r");  // 7: no such row
  auto w = Shown();
  Click(*w, Row(*w, "sample.usc"));
  EXPECT_EQ(w->ScriptStaticText->Text(), "Rewrites the links of the sample site.");
  // Positions in a script count from the placard's top left corner: S0:0,2 puts the label at left
  // + 0 and top + 2.
  const int left = w->Placard1->Left(), top = w->Placard1->Top();
  pf::Label& label = w->StaticTextOption(0);
  EXPECT_EQ(label.Text(), "Quality");
  EXPECT_EQ(label.Left(), left);
  EXPECT_EQ(label.Top(), top + 2);
  pf::PopupMenu& popup = w->PopupMenuOption(0);
  EXPECT_EQ(popup.ListCount(), 3);
  EXPECT_EQ(popup.ListIndex(), 0);  // the stored index is out of range
  EXPECT_EQ(popup.Left(), left + 64);
  EXPECT_EQ(popup.Width(), 120);
  EXPECT_TRUE(popup.Enabled());
  pf::CheckBox& box = w->CheckBoxOption(1);
  EXPECT_EQ(box.Caption(), "Keep source names");
  EXPECT_FALSE(box.Value());
  pf::TextField& field = w->EditFieldOption(2);
  EXPECT_EQ(field.Text(), "kept");
  EXPECT_EQ(field.Widget()->property("echoMode").toInt(), 2);  // QLineEdit::Password
  EXPECT_EQ(field.Top(), top + 54);
  // The script has no second pop-up, so that member of the control array stays disabled and parked
  // left of the window.
  EXPECT_FALSE(w->PopupMenuOption(1).Enabled());
  EXPECT_LT(w->PopupMenuOption(1).Left(), 0);
  // Building wrote nothing.
  EXPECT_EQ(Options(), "sample.uscP0\r7\r\rsample.uscT2\rkept\r\r");

  App::ApiPort = 0;
  pf::ResetGestalt();
  auto app = std::make_unique<App>();
  // Emptied so that the values found after the change can only come from a fresh read of the file.
  myglobal::Pref.ScriptURLTranslation.clear();
  // An unreadable script: each reload of the application's scripts logs it once.
  std::filesystem::create_directories(app_ + "/Script/URLTranslation/broken.usc");
  // The folder just made carries a script's name but cannot be read as a file; logging has to be
  // on before the change below for the failure to be counted.
  myglobal::Pref.ErrorLogCheck = 1;
  popup.SetListIndex(2);
  // Records already in the file keep their place and only P0 changes from 7 to 2; C1 had no
  // record, so it is appended with 0 for unticked.
  EXPECT_EQ(Options(), "sample.uscP0\r2\r\rsample.uscT2\rkept\r\rsample.uscC1\r0\r\r");
  // The application re-read the values and reloaded its scripts from the folder, once.
  EXPECT_EQ(myglobal::Pref.ScriptURLTranslation.size(), 2u);
  EXPECT_EQ(app->p_URLTranslationOption.Value("sample.uscP0"), "2");
  const std::string error(ScriptLoader::kURLTranslationLoadError);
  const size_t logged = myglobal::g_ErrorLog.find(error);
  ASSERT_NE(logged, std::string::npos);
  EXPECT_EQ(myglobal::g_ErrorLog.find(error, logged + 1), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(optionPath().c_str(), &st), 0);
  // The mask drops the file type bits; what remains lets only the owner read and write, as the
  // file can hold passwords.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A pasted line end cannot shift the records.
  field.SetText("a\rb\nc");
  // CR separates the records, so both line ends are dropped from the value: "a\rb\nc" is stored as
  // "abc".
  EXPECT_EQ(Options(), "sample.uscP0\r2\r\rsample.uscT2\rabc\r\rsample.uscC1\r0\r\r");

  // A disabled member's change does nothing.
  w->PopupMenuOption(1).SetEnabled(false);
  // With the file gone, any save would create it again, so its absence proves that nothing was
  // written.
  std::filesystem::remove(optionPath());
  w->PopupMenuOption(1).AddRow("x");
  w->PopupMenuOption(1).SetListIndex(0);
  EXPECT_FALSE(std::filesystem::exists(optionPath()));
  for (auto& win : pf::Window::List()) win->Close();
  app.reset();
  pf::ResetGestalt();
}

TEST_F(DownloadWindowScriptPageTest, ASecondScriptParksTheFirstsControlsAndKeysRebuildThePanel) {
  auto w = Shown();
  const int sample = Row(*w, "sample.usc"), other = Row(*w, "other.USC");
  Click(*w, sample);
  Click(*w, other);
  EXPECT_LT(w->PopupMenuOption(0).Left(), 0);
  EXPECT_EQ(w->PopupMenuOption(0).ListCount(), 0);
  EXPECT_EQ(w->StaticTextOption(0).Text(), "");
  EXPECT_FALSE(w->EditFieldOption(2).Enabled());
  EXPECT_EQ(w->CheckBoxOption(0).Caption(), "Fast");
  EXPECT_TRUE(w->CheckBoxOption(0).Value());

  // The selection moved by the keys: the panel follows, so a change is stored under the
  // script that is selected.
  w->ScriptListBox1->SetListIndex(sample);
  EXPECT_EQ(w->CheckBoxOption(0).Caption(), "");
  w->CheckBoxOption(1).SetValue(true);
  // No options file existed, so the first change writes all three controls in script order, and
  // the empty text field leaves three CRs in a row.
  EXPECT_EQ(Options(), "sample.uscP0\r0\r\rsample.uscC1\r1\r\rsample.uscT2\r\r\r");
}

TEST_F(DownloadWindowScriptPageTest, TwoWindowsKeepEachOthersChanges) {
  auto first = Shown();
  auto second = Shown();
  Click(*first, Row(*first, "sample.usc"));
  Click(*second, Row(*second, "other.USC"));
  first->PopupMenuOption(0).SetListIndex(1);
  second->CheckBoxOption(0).SetValue(false);
  const std::string file = Options();
  // The second window built its panel before this record was written, yet its save must keep it.
  EXPECT_NE(file.find("sample.uscP0\r1\r\r"), std::string::npos) << file;
  EXPECT_NE(file.find("other.USCC0\r0\r\r"), std::string::npos) << file;

  // Shown again: no row selected; a change stores nothing new but the file is saved.
  second->PagePanel1->SetValue(0);
  // Leaving the page and coming back lists the scripts again, which drops the selection.
  second->PagePanel1->SetValue(1);
  EXPECT_EQ(second->ScriptListBox1->ListIndex(), -1);
  second->CheckBoxOption(0).SetValue(true);
  EXPECT_EQ(Options(), file);
}

TEST_F(DownloadWindowScriptPageTest, TheScriptPageDraws) {
  auto w = Shown();
  w->DisclosureTriangle1->SetValue(true);
  w->SegmentedControl1->SetValue(1);
  w->PagePanel1->SetValue(1);
  Click(*w, Row(*w, "sample.usc"));
  QImage img = w->TopWidget()->grab().toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath("downloadwindow-scriptpage.png"));
  EXPECT_GT(img.height(), 400);
}

}  // namespace
