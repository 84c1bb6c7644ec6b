#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MsgBox.h"
#include "platform/ui/DialogResponder.h"
#include "prefswindow/Kankyou.h"

// A clean profile (HOME, the XDG folders and the preference folder in a temporary folder),
// every dialog answered by a responder, fresh settings, and no window left over.
class KankyouFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The preferences window, built and opened (hidden, as the accessor makes it).
  pf::Ref<Kankyou> Open();

  std::string PrefFolder() const;  // the preference folder's path
  void WriteList(const std::string& name, const std::string& bytes) const;
  std::string ReadList(const std::string& name) const;  // "<missing>" when absent
  int Mode(const std::string& name) const;              // permission bits, -1 when absent

  // The message boxes shown so far.
  const std::vector<std::string>& Messages() const { return boxes_; }

  QTemporaryDir home_;
  std::vector<std::string> boxes_;
  std::unique_ptr<pf::ScopedMsgBoxSink> sink_;
  std::unique_ptr<pf::DialogResponder> responder_;
};
