#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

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

  QTemporaryDir home_;
  std::unique_ptr<pf::DialogResponder> responder_;
};
