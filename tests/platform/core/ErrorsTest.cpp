/*
 * Checks how run-time errors are raised, caught and shown. CatchAtEnd runs a body and turns an
 * escaping error into a message naming the method; Ref raises such an error when a nil reference
 * is used; Post runs a call on a later turn of the event loop and reports its errors the same way.
 * The tests read the messages through a scoped sink that stands in for the message box.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/CatchAtEnd.h"
#include "platform/core/MsgBox.h"
#include "platform/core/Post.h"
#include "platform/core/Ref.h"
#include "support/RunUntil.h"

namespace {

struct Shown {
  std::vector<std::string> texts;
  // The sink captures this, so a Shown must stay where it was built. The list is declared first
  // and therefore outlives the sink that writes to it.
  pf::ScopedMsgBoxSink sink{[this](const std::string& t) { texts.push_back(t); }};
};

struct Item {
  int size = 7;
};

TEST(CatchAtEnd, ReportsEscapingRunTimeErrorsByMethodAndClass) {
  Shown shown;
  pf::Ref<Item> nil;
  // Reading through the nil reference is what raises the error here.
  pf::CatchAtEnd("MP_AddDownloadItem", [&] { (void)nil->size; });
  pf::CatchAtEnd("DownloadSocket", "MP_FileSave", [] { throw pf::OutOfBoundsException(); });
  pf::CatchAtEnd("MP_Other", [] { throw std::runtime_error("plain"); });
  pf::CatchAtEnd("MP_Quiet", [] {});
  EXPECT_EQ(shown.texts,
            (std::vector<std::string>{"Error<MP_AddDownloadItem>",
                                      "DownloadSocket Error<MP_FileSave>", "Error<MP_Other>"}));
}

TEST(CatchAtEnd, GivesTheBodysResultOrADefault) {
  Shown shown;
  EXPECT_EQ(pf::CatchAtEnd("MP_Size", [] { return 5; }), 5);
  // After an error the caller gets a default-built result, here an empty string, and the message
  // is still shown.
  EXPECT_EQ(pf::CatchAtEnd("MP_Name", []() -> std::string { throw pf::RuntimeException(); }), "");
  EXPECT_EQ(shown.texts.size(), 1u);
}

TEST(CatchAtEnd, LetsWhatIsNotARunTimeErrorPass) {
  Shown shown;
  // This type does not derive from std::exception, so CatchAtEnd must neither swallow nor report
  // it.
  struct Unwind {};
  EXPECT_THROW(pf::CatchAtEnd("MP_X", [] { throw Unwind{}; }), Unwind);
  EXPECT_TRUE(shown.texts.empty());
}

TEST(Ref, NilRaisesAndLiveRefsShareTheObject) {
  pf::Ref<Item> nil;
  EXPECT_TRUE(nil.IsNil());
  EXPECT_TRUE(nil == nullptr);
  EXPECT_THROW((void)nil->size, pf::NilObjectException);
  EXPECT_THROW((void)*nil, pf::NilObjectException);

  pf::Ref<Item> a = pf::New<Item>();
  pf::Ref<Item> b = a;
  b->size = 9;
  EXPECT_EQ(a->size, 9);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.IsNil());
}

TEST(MsgBox, ScopedSinksNestAndRestore) {
  std::vector<std::string> outer, inner;
  pf::ScopedMsgBoxSink a([&](const std::string& t) { outer.push_back(t); });
  {
    pf::ScopedMsgBoxSink b([&](const std::string& t) { inner.push_back(t); });
    pf::MsgBox("one");
  }
  pf::MsgBox("two");
  EXPECT_EQ(inner, std::vector<std::string>{"one"});
  EXPECT_EQ(outer, std::vector<std::string>{"two"});
}

TEST(Post, RunsOnALaterTurnNotInsideTheCaller) {
  pf::Lifetime owner;
  std::vector<int> order;
  // Posted first yet expected second: the call must wait until the test enters the event loop.
  pf::Post(owner, [&] { order.push_back(2); });
  order.push_back(1);
  ASSERT_TRUE(test::RunUntil([&] { return order.size() == 2; }, 2000));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Post, DropsCallsOfADestroyedOrRenewedOwner) {
  int ran = 0;
  auto gone = std::make_unique<pf::Lifetime>();
  pf::Post(*gone, [&] { ++ran; });
  gone.reset();
  pf::Lifetime renewed;
  pf::Post(renewed, [&] { ++ran; });
  renewed.Renew();
  pf::Post(renewed, [&] { ran += 10; });  // the new generation still gets its calls
  test::RunFor(50);
  // A call that was not dropped would add 1, so exactly 10 proves that just the last one ran.
  EXPECT_EQ(ran, 10);
}

TEST(Post, ReportsARunTimeErrorOfTheCall) {
  Shown shown;
  pf::Lifetime owner;
  // The last argument is the name that the error message shows.
  pf::Post(
      owner, [] { throw pf::NilObjectException(); }, "Connect");
  ASSERT_TRUE(test::RunUntil([&] { return !shown.texts.empty(); }, 2000));
  EXPECT_EQ(shown.texts[0], "Error<Connect>");
}

}  // namespace
