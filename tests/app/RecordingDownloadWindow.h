#pragma once

#include <string>
#include <vector>

#include "app/DownloadWindowBase.h"
#include "platform/core/Ref.h"

// The download window of the shell's tests: a bare frame with its queue list that keeps the
// registry and the module state the way the real window does (numbered and registered on
// Open, out of the registry with its geometry stored on CancelClose) and records what it is
// handed. Linking this file installs it as the shell's download window.
class RecordingDownloadWindow : public DownloadWindowBase {
 public:
  void MP_ReadDownloadList(const std::string& text, const std::string& referer,
                           bool translateNow) override;
  // Records the number and deletes the saved list.
  void MP_ListRead(const std::string& number) override;

  struct Batch {
    std::string text;
    std::string referer;
    bool translateNow = false;
  };
  const std::vector<Batch>& ReceivedBatches() const { return batches_; }
  const std::vector<std::string>& ListReadNumbers() const { return listReads_; }

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  void Event_Activate() override;
  bool Event_CancelClose(bool quitting) override;
  void Event_Close() override;

 private:
  std::vector<Batch> batches_;
  std::vector<std::string> listReads_;
};

// The recording window behind a shell reference.
RecordingDownloadWindow& Recording(const pf::Ref<DownloadWindowBase>& window);
