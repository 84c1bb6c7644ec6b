#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/ServicesProfile.h"
#include "platform/core/Clock.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/Window.h"

namespace windows_test {

// A throw-away home with its Documents folder, fresh settings and module state, a clock
// fixed at 2024-03-05 12:00:00 (zone offset 0), every dialog and pop-up answered by a
// responder, message boxes recorded, and no window left open.
class WindowsProfile : public app_test::ServicesProfile {
 protected:
  static constexpr int64_t k2024_03_05_12_00_00 = 1709640000;

  void SetUp() override {
    ServicesProfile::SetUp();
    clock.SetNowUnixSeconds(k2024_03_05_12_00_00);
    responder = std::make_unique<pf::DialogResponder>();
    oldSink = pf::SetMsgBoxSink([this](const std::string& text) { messages.push_back(text); });
  }
  void TearDown() override {
    ServicesProfile::TearDown();
    pf::SetMsgBoxSink(oldSink);
    responder.reset();
  }

  // The window as it draws, saved for a look when QUORVIN_GALLERY_DIR names a folder.
  static QImage Render(pf::Window& w, const char* name) {
    QImage img = w.TopWidget()->grab().toImage();
    const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
    if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString(name) + ".png"));
    return img;
  }

  pf::FakeClock clock;
  pf::ScopedClock useClock{clock};
  std::unique_ptr<pf::DialogResponder> responder;
  pf::MsgBoxSink oldSink;
  std::vector<std::string> messages;  // the message boxes shown
};

}  // namespace windows_test
