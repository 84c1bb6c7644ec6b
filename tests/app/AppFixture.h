#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/StartupTimer.h"
#include "platform/io/FolderItem.h"
#include "platform/ui/DialogResponder.h"
#include "prefs/prefa.h"

// A clean user profile in a temporary folder (HOME, XDG config and documents), a free port
// for the local API server, every dialog answered by a responder, and no window or module
// state left over from the previous test.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The preference folder of the profile (created).
  pf::FolderItem PrefFolder() const;
  pf::FolderItem Documents() const;
  // Writes a valid settings file for `pref`.
  void WritePrefFile(const prefa& pref) const;
  void WriteFile(const pf::FolderItem& file, const std::string& bytes) const;

  // Makes the application and runs its start-up sequence.
  App& Start(const std::string& commandLine = "quorvin");

  QTemporaryDir home_;
  std::unique_ptr<pf::DialogResponder> responder_;
  std::unique_ptr<App> app_;
};
