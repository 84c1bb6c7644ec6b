// The bound on what the queues of every download window hold together: a batch that would pass
// it is refused whole, before anything of it is made, and told; what is queued never passes it.
#include "downloadwindow/QueueBound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/QuorviApiSocket.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemRecords.h"
#include "downloadwindow/QueueHooks.h"
#include "links/MakeRenbanList.h"
#include "platform/ui/Application.h"
#include "support/RunUntil.h"

namespace {

class QueueBoundTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    myglobal::CL = "\r";
    myglobal::Pref.Renbantenkai = 1;
    myglobal::Pref.ErrorLogCheck = 1;
    myglobal::g_ErrorLog.clear();
    expander_ = QueueHooks::SetSequenceExpander(
        [](const std::string& line, std::vector<std::string>& list, int mode) {
          return myglobal::MG_MakeRenbanList(line, list, mode);
        });
    sizer_ = QueueHooks::SetSequenceSizer(
        [](const std::string& line) -> std::optional<QueueHooks::SequenceSize> {
          const auto size = myglobal::MG_RenbanSize(line);
          if (!size) return std::nullopt;
          return QueueHooks::SequenceSize{size->urls, size->bytes};
        });
    // The real bound's rule at a size a test can fill: 2 500 URLs instead of four million.
    QueueBound::Limit = {2500, QueueBound::kBytes};
  }
  void TearDown() override {
    QueueBound::Limit = {QueueBound::kItems, QueueBound::kBytes};
    QueueHooks::SetSequenceExpander(expander_);
    QueueHooks::SetSequenceSizer(sizer_);
    WindowFixture::TearDown();
  }
  static int Queued(const pf::Ref<DownloadWindow>& w) {
    return w->ListBox1->ListCount() + (w->EditField1->Text().empty() ? 0 : 1);
  }
  static void Send(const std::string& message) { QuorviApiSocket().MP_API(message); }

  pf::Application app_;  // its boxes and notices go to the responder
  QueueHooks::SequenceExpander expander_;
  QueueHooks::SequenceSizer sizer_;
};

// Three patterns of a thousand in three messages, to two windows: the third would take the
// queues together past 2 500 and is refused whole, told in the notice and the error log; what
// the queues hold stays below the bound after every message. Once a window's queue is gone,
// the same message fits.
TEST_F(QueueBoundTest, ThreePatternsInThreeMessagesTheThirdRefusedWhole) {
  const int64_t before = QueueBound::Held().items;
  pf::Ref<DownloadWindow> first = Open();
  Send("$URL http://127.0.0.1:1/m1/[1-1000]");
  EXPECT_EQ(Queued(first), 1000);
  pf::Ref<DownloadWindow> second = Open();
  Send("$URL http://127.0.0.1:1/m2/[1-1000]");
  EXPECT_EQ(Queued(second), 1000);
  EXPECT_EQ(QueueBound::Held().items - before, 2000);
  EXPECT_TRUE(responder_->Notices().empty());

  Send("$URL http://127.0.0.1:1/m3/[1-1000]");
  EXPECT_EQ(Queued(first), 1000);
  EXPECT_EQ(Queued(second), 1000);
  EXPECT_EQ(QueueBound::Held().items - before, 2000);
  ASSERT_EQ(responder_->Notices().size(), 1u);
  EXPECT_EQ(responder_->Notices().back(),
            std::string(QueueBound::kRefusedText) + "http://127.0.0.1:1/m3/[1-1000]");
  EXPECT_TRUE(responder_->Messages().empty());
  EXPECT_NE(myglobal::g_ErrorLog.find("Queue Error - MP_ReadDownloadList a batch of 1000 URLs"),
            std::string::npos)
      << myglobal::g_ErrorLog;

  // Plain lines count as well: 600 of them are refused whole, 400 fit.
  std::string lines;
  for (int i = 0; i < 600; ++i)
    lines += (i ? "," : "") + std::string("http://h/") + std::to_string(i);
  Send("$URL " + lines);
  EXPECT_EQ(Queued(second), 1000);
  lines.clear();
  for (int i = 0; i < 400; ++i)
    lines += (i ? "," : "") + std::string("http://h/") + std::to_string(i);
  Send("$URL " + lines);
  EXPECT_EQ(Queued(second), 1400);
  EXPECT_EQ(QueueBound::Held().items - before, 2400);

  // The first window's queue goes with it; the third pattern now fits.

  first->TryClose(false);
  first = nullptr;
  test::RunFor(100);
  ASSERT_TRUE(test::RunUntil([&] { return QueueBound::Held().items - before == 1400; }));
  Send("$URL http://127.0.0.1:1/m3/[1-1000]");
  EXPECT_EQ(Queued(second), 2400);
  EXPECT_LE(QueueBound::Held().items, QueueBound::Limit.items);
}

// The memory bound: each URL counted as its bytes and 64 more, across the queues.
TEST_F(QueueBoundTest, TheMemoryBoundCountsEveryUrlsBytes) {
  pf::Ref<DownloadWindow> w = Open();
  const std::string path(200, 'p');
  Send("$URL http://h/" + path + "[1-10]");
  ASSERT_EQ(Queued(w), 10);
  const QueueBound::Size held = QueueBound::Held();
  const int64_t each = static_cast<int64_t>(("http://h/" + path + "10").size()) + 64;
  // Room for nine more such URLs, not ten.
  QueueBound::Limit = {QueueBound::kItems, held.bytes + 9 * each + each / 2};
  Send("$URL http://h/" + path + "[11-20]");
  EXPECT_EQ(Queued(w), 10);
  Send("$URL http://h/" + path + "[11-19]");
  EXPECT_EQ(Queued(w), 19);
  EXPECT_LE(QueueBound::Held().bytes, QueueBound::Limit.bytes);
  EXPECT_EQ(responder_->Notices().size(), 1u);
}

}  // namespace
