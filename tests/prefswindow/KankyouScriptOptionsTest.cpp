/*
 * Covers the options a script declares in its header, from parsing to saving.
 * ParseScriptOptionSpec and ReadScriptListing are tested directly; the other tests put script
 * files in the temporary application folder and select them in the window's list, which lays out
 * the declared controls. Edits gather in p_URLTranslationOption under keys made of file name, kind
 * and slot, and OK writes them to the ScriptURLTranslation file. The last two tests add a script
 * window and then a running application, which use the same options.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <string>

#include "KankyouFixture.h"
#include "app/App.h"
#include "app/myglobal.h"
#include "downloadwindow/ScriptWindow.h"
#include "platform/ui/Desktop.h"
#include "scripts/ScriptFolder.h"
#include "scripts/ScriptLoader.h"
#include "scripts/ScriptOptionDeclaration.h"

namespace {

// An item is a kind letter and a slot, then x,y, then width,height, then its text, and ends with a
// semicolon. S0:0,2:60,20:Quality is thus a label in slot 0 at 0,2, 60 wide and 20 high. The
// header lines end with \r, and the options line starts with '//'.
const std::string kSample =
    "'TR;Sample links\r'Rewrites the links of the sample site.\r'any comment\r"
    "'//'S0:0,2:60,20:Quality;P0:64,0:120,20:low,middle,high::Picture quality;"
    "C1:0,28:200,20:,Keep source names;T2:64,54:120,22::1:Password for the site\rcode;\r";

class KankyouScriptOptionsTest : public KankyouFixture {
 protected:
  void SetUp() override {
    KankyouFixture::SetUp();
    const QString bin = home_.path() + "/bin";
    // The script folder is set separately from the preference folder, and TearDown has to clear it
    // separately too.
    ScriptFolder::SetApplicationFolder(pf::FolderItem(bin.toStdString()));
    ASSERT_TRUE(QDir().mkpath(bin + "/Script/URLTranslation"));
    WriteScript("sample.usc", kSample);
  }
  void WriteScript(const std::string& name, const std::string& text) {
    QFile f(home_.path() + "/bin/Script/URLTranslation/" + QString::fromStdString(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text.data(), static_cast<qint64>(text.size())),
              static_cast<qint64>(text.size()));
  }
  // Finds a script by its file name in column 3, so tests need not rely on the list's order; -1
  // means it is not listed.
  static int Row(Kankyou& w, const std::string& file) {
    for (int r = 0; r < w.ListBox2->ListCount(); ++r) {
      if (w.ListBox2->Cell(r, 3) == file) return r;
    }
    return -1;
  }
  void TearDown() override {
    ScriptFolder::SetApplicationFolder(pf::FolderItem());
    KankyouFixture::TearDown();
  }
};

TEST(ScriptOptionSpecTest, ItemsFollowTheGrammar) {
  EXPECT_TRUE(ParseScriptOptionSpec("P0:1,2:3,4:a").empty());  // no ";": nothing declared
  // A lower-case kind is accepted and comes back as a capital. X1 is dropped, PA and C1 are kept
  // with their missing numbers, and S7 stops the parsing, so the valid T0 after it is not read.
  // That leaves P0, PA and C1.
  const auto items = ParseScriptOptionSpec("p0:1,2:3,4:a,b;X1:;PA:;C1::,x;S7:;T0:");
  ASSERT_EQ(items.size(), 3u);  // X is no kind; slot 7 ends the declaration
  EXPECT_EQ(items[0].kind, 'P');
  EXPECT_EQ(items[0].x, 1);
  EXPECT_EQ(items[0].h, 4);
  EXPECT_EQ(items[1].slot, 0);  // a letter for the slot addresses slot 0
  EXPECT_EQ(items[2].kind, 'C');
  EXPECT_EQ(items[2].slot, 1);
  const ScriptListing l = ReadScriptListing(kSample);
  EXPECT_EQ(l.name, "Sample links");
  EXPECT_EQ(l.description, "Rewrites the links of the sample site.");
  EXPECT_EQ(l.spec.substr(0, 2), "S0");
  // An options line counts only within the leading comment lines; here the line "code" comes
  // before it.
  EXPECT_TRUE(ReadScriptListing("'a;b\r'c\rcode\r'//'P0:;\r").spec.empty());  // after code
}

TEST_F(KankyouScriptOptionsTest, AClickLaysOutTheDeclaredOptionsAndEditsStoreThemOnOk) {
  auto w = Open();
  ASSERT_EQ(w->ListBox2->ListCount(), 1);
  EXPECT_EQ(w->ListBox2->Cell(0, 0), "Sample links");
  EXPECT_EQ(w->ListBox2->Cell(0, 3), "sample.usc");
  w->ListBox2->SetListIndex(0);
  w->ListBox2_CellClick(*w->ListBox2, 0, 0, 1, 1);
  EXPECT_EQ(w->StaticText25->Text(), "Rewrites the links of the sample site.");
  // Declared positions are offsets from 289,257: the label at 0,2 lands at 289,259, the popup at x
  // 64 lands at 353, and the edit field at y 54 lands at 311.
  EXPECT_EQ(w->StaticTextOption(0).Left(), 289);
  EXPECT_EQ(w->StaticTextOption(0).Top(), 259);
  EXPECT_EQ(w->StaticTextOption(0).Text(), "Quality");
  pf::PopupMenu& popup = w->PopupMenuOption(0);
  EXPECT_EQ(popup.Left(), 353);
  EXPECT_EQ(popup.ListCount(), 3);
  EXPECT_EQ(popup.ListIndex(), 0);
  EXPECT_TRUE(popup.Enabled());
  EXPECT_EQ(w->CheckBoxOption(1).Caption(), "Keep source names");
  EXPECT_FALSE(w->CheckBoxOption(1).Value());
  EXPECT_EQ(w->EditFieldOption(2).Top(), 311);
  EXPECT_FALSE(w->CheckBoxOption(0).Enabled());  // not declared: parked and disabled
  EXPECT_EQ(w->CheckBoxOption(0).Left(), -100);
  EXPECT_EQ(w->p_URLTranslationOption.Count(), 0u);  // building stores nothing
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) {
    w->Show();
    w->TabPanel1->SetValue(6);
    w->TopWidget()->grab().save(QDir(dir).filePath("kankyou-script-options.png"));
  }

  w->CheckBoxOption(1).SetValue(true);
  w->EditFieldOption(2).SetText("secret");
  // The popup was not touched, yet its value is stored: an edit records the script's other options
  // with it. The label S0 holds no value and gets no key.
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscP0"), "0");
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscC1"), "1");
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscT2"), "secret");
  w->PushButton1->Action();
  // Each entry is the key, \r, the value and then \r\r, in the order the script declares its
  // options.
  EXPECT_EQ(ReadList("ScriptURLTranslation"),
            "sample.uscP0\r0\r\rsample.uscC1\r1\r\rsample.uscT2\rsecret\r\r");
  EXPECT_EQ(Mode("ScriptURLTranslation"), 0600);

  // A new window shows the stored values.
  auto again = Open();
  again->ListBox2->SetListIndex(0);
  again->ListBox2_CellClick(*again->ListBox2, 0, 0, 1, 1);
  EXPECT_TRUE(again->CheckBoxOption(1).Value());
  EXPECT_EQ(again->EditFieldOption(2).Text(), "secret");
}

TEST_F(KankyouScriptOptionsTest, KeysRebuildThePanelSoValuesStayWithTheSelectedScript) {
  WriteScript("other.usc", "'TR;Other\r'Another one.\r'//'P0:0,0:90,20:on,off;\r");
  // Row 7 is past the end of the three-row popup, so the window must fall back to row 0.
  WriteList("ScriptURLTranslation", "sample.uscP0\r7\r\r");  // no row 7 any more
  auto w = Open();
  const int sample = Row(*w, "sample.usc"), other = Row(*w, "other.usc");
  ASSERT_GE(sample, 0);
  ASSERT_GE(other, 0);
  w->ListBox2->SetListIndex(other);
  w->ListBox2_CellClick(*w->ListBox2, other, 0, 1, 1);
  EXPECT_EQ(w->PopupMenuOption(0).ListCount(), 2);

  // Setting the row alone has to rebuild the panel. If the controls of other.usc stayed, the next
  // edit would be stored under the wrong script.
  w->ListBox2->SetListIndex(sample);  // by the keys: no click
  EXPECT_EQ(w->StaticText25->Text(), "Rewrites the links of the sample site.");
  EXPECT_EQ(w->PopupMenuOption(0).ListCount(), 3);
  EXPECT_EQ(w->PopupMenuOption(0).ListIndex(), 0);
  EXPECT_EQ(w->CheckBoxOption(1).Caption(), "Keep source names");
  w->CheckBoxOption(1).SetValue(true);
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscC1"), "1");
  EXPECT_FALSE(w->p_URLTranslationOption.HasKey("other.uscC1"));
  EXPECT_FALSE(w->p_URLTranslationOption.HasKey("other.uscP0"));
}

// The preferences window keeps its edits until OK; a script window saves at every change.
// Both edit the same script, each a different option, and neither loses the other's.
TEST_F(KankyouScriptOptionsTest, OkKeepsWhatAScriptWindowSavedMeanwhile) {
  // Opened before the script window saves, so this window holds older values when OK is pressed.
  auto prefs = Open();
  pf::Ref<ScriptWindow> script = pf::NewWindow<ScriptWindow>();
  script->Show();
  script->ListBox1->SetListIndex(0);
  script->CheckBoxOption(1).SetValue(true);
  // One change writes all three options; the empty T2 value leaves three \r in a row.
  EXPECT_EQ(ReadList("ScriptURLTranslation"),
            "sample.uscP0\r0\r\rsample.uscC1\r1\r\rsample.uscT2\r\r\r");

  prefs->ListBox2->SetListIndex(0);
  EXPECT_FALSE(prefs->CheckBoxOption(1).Value());  // read before the script window saved
  prefs->PopupMenuOption(0).SetListIndex(2);
  prefs->PushButton1->Action();
  EXPECT_FALSE(prefs->IsOpen());
  // P0 comes from this window and C1 from the script window. C1 was still unticked here, so OK
  // must write just what was changed in this window over the file's current contents.
  EXPECT_EQ(ReadList("ScriptURLTranslation"),
            "sample.uscP0\r2\r\rsample.uscC1\r1\r\rsample.uscT2\r\r\r");
}

// OK writes the options once and has the running application reload its scripts once: the
// folder holds one unreadable script, which each reload logs.
TEST_F(KankyouScriptOptionsTest, OkSavesTheOptionsAndTheApplicationReloadsOnce) {
  // A folder with a script's name: it is found in the listing but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(home_.path() + "/bin/Script/URLTranslation/broken.usc"));
  myglobal::Pref.ErrorLogCheck = 1;
  App::ApiPort = 0;
  pf::ResetGestalt();
  auto app = std::make_unique<App>();
  auto w = Open();
  w->ListBox2->SetListIndex(0);
  w->EditFieldOption(2).SetText("pw");
  w->PushButton1->Action();
  EXPECT_EQ(app->p_URLTranslationOption.Value("sample.uscT2"), "pw");
  // One script is loaded; the unreadable one adds no entry.
  ASSERT_EQ(myglobal::Pref.ScriptURLTranslation.size(), 1u);
  EXPECT_EQ(myglobal::Pref.ScriptURLTranslation[0][0], "sample.usc");
  const std::string& log = myglobal::g_ErrorLog;
  const std::string error(ScriptLoader::kURLTranslationLoadError);
  const size_t first = log.find(error);
  ASSERT_NE(first, std::string::npos);
  // Searching on from just after the first hit must find nothing, since a second reload would log
  // the same error again.
  EXPECT_EQ(log.find(error, first + 1), std::string::npos) << log;
  // Windows are closed while the application object still exists.
  for (auto& win : pf::Window::List()) win->Close();
  app.reset();
  pf::ResetGestalt();
}

}  // namespace
