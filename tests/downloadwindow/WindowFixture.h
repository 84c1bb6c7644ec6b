#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "downloadwindow/DownloadWindow.h"
#include "platform/ui/DialogResponder.h"

// A clean profile (HOME and the XDG folders in a temporary folder), every dialog answered by
// a responder, fresh module state and preferences, and no window left over.
class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new download window, built and opened.
  pf::Ref<DownloadWindow> Open();
  // Waits until `w` runs no item, its URL field is empty and its button reads "ダウンロード".
  static bool QueueIdle(DownloadWindow& w, int timeoutMs = 20000);
  // The result column of each line of the session's history file.
  static std::vector<std::string> HistoryResults();

  QTemporaryDir home_;
  std::unique_ptr<pf::DialogResponder> responder_;
};
