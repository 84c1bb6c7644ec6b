/*
 * Opens the real download window, fills its labels and progress bars with sample text, and draws
 * it collapsed and then once per page. The drawings go through one helper that returns the image
 * and saves it only when a folder is set. The checks are the width of the collapsed image and the
 * fit of five captions; the later pages only have to draw without failing.
 */
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "downloadwindow/DownloadWindow.h"
#include "support/RunUntil.h"

namespace {

// The window as it draws, saved for a look when QUORVIN_GALLERY_DIR names a folder.
QImage Render(pf::Window& w, const char* name) {
  QImage img = w.TopWidget()->grab().toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString(name) + ".png"));
  return img;
}

class DownloadWindowRenderTest : public WindowFixture {};

TEST_F(DownloadWindowRenderTest, TheWindowDrawsCollapsedAndOnEachPage) {
  auto w = Open();
  test::RunUntil([&] { return w->Visible(); }, 30000);
  w->EditField1->SetText("http://example.org/dir/file.zip");
  w->StaticText5->SetText("file.zip");
  w->StaticText4->SetText("ダウンロード中 1,024 KB / 4,096 KB  (25%)");
  w->StaticText6->SetText("3");
  w->StaticText1->SetText("検証完了  ハッシュ値が一致しました");
  w->ProgressBar1->SetVisible(true);
  w->ProgressBar1->SetValue(25);
  for (int k = 0; k < 5; ++k) {
    w->ProgressBar2(k).SetVisible(true);
    w->ProgressBar2(k).SetValue(20 * k);
  }
  // The image is measured in device pixels, so this equality needs a device pixel ratio of 1.
  QImage collapsed = Render(*w, "downloadwindow-collapsed");
  EXPECT_EQ(collapsed.width(), w->Width());
  // The captions of the top area fit their controls (a check box gives 20 px to its box).
  struct Text {
    pf::Control* control;
    std::string text;
    int decoration;
  };
  // Each text is measured in its control's own font: a check box 100 px wide leaves 80 px for its
  // caption, a button 92 px.
  for (const Text& t : std::vector<Text>{{w->StaticText2.get(), w->StaticText2->Text(), 0},
                                         {w->StaticText3.get(), w->StaticText3->Text(), 0},
                                         {w->CheckBox1.get(), w->CheckBox1->Caption(), 20},
                                         {w->CheckBox2.get(), w->CheckBox2->Caption(), 20},
                                         {w->PushButton1.get(), w->PushButton1->Caption(), 8}}) {
    SCOPED_TRACE(t.text);
    const QFontMetrics m(t.control->Widget()->font());
    EXPECT_LE(m.horizontalAdvance(QString::fromStdString(t.text)) + t.decoration,
              t.control->Width());
    // Two pixels of slack: a font 16 px high still passes in a control 14 px high.
    EXPECT_LE(m.height(), t.control->Height() + 2);
  }
  w->DisclosureTriangle1->SetValue(true);
  w->ListBox1->AddRow(std::vector<std::string>{"http://example.org/a.zip", "2"});
  Render(*w, "downloadwindow-list");
  w->SegmentedControl1->SetValue(1);
  Render(*w, "downloadwindow-script");
  w->SegmentedControl1->SetValue(2);
  Render(*w, "downloadwindow-cookie");
}

}  // namespace
