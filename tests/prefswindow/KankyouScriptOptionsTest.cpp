#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

#include <string>

#include "KankyouFixture.h"
#include "scripts/ScriptFolder.h"
#include "scripts/ScriptOptionDeclaration.h"

namespace {

const std::string kSample =
    "'TR;Sample links\r'Rewrites the links of the sample site.\r'any comment\r"
    "'//'S0:0,2:60,20:Quality;P0:64,0:120,20:low,middle,high::Picture quality;"
    "C1:0,28:200,20:,Keep source names;T2:64,54:120,22::1:Password for the site\rcode;\r";

class KankyouScriptOptionsTest : public KankyouFixture {
 protected:
  void SetUp() override {
    KankyouFixture::SetUp();
    const QString bin = home_.path() + "/bin";
    ScriptFolder::SetApplicationFolder(pf::FolderItem(bin.toStdString()));
    ASSERT_TRUE(QDir().mkpath(bin + "/Script/URLTranslation"));
    QFile f(bin + "/Script/URLTranslation/sample.usc");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(kSample.data(), static_cast<qint64>(kSample.size())),
              static_cast<qint64>(kSample.size()));
  }
  void TearDown() override {
    ScriptFolder::SetApplicationFolder(pf::FolderItem());
    KankyouFixture::TearDown();
  }
};

TEST(ScriptOptionSpecTest, ItemsFollowTheGrammar) {
  EXPECT_TRUE(ParseScriptOptionSpec("P0:1,2:3,4:a").empty());  // no ";": nothing declared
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
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscP0").StringValue(), "0");
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscC1").StringValue(), "1");
  EXPECT_EQ(w->p_URLTranslationOption.Value("sample.uscT2").StringValue(), "secret");
  w->PushButton1->Action();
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

}  // namespace
