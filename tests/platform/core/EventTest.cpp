/*
 * Checks that raising an unbound event gives the default result, and that a handler may destroy
 * the object that owns the event during the call.
 */
#include "platform/core/Event.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Button {
  pf::Event<bool(int x, int y)> MouseDown;
  pf::Event<void()> Action;
};

TEST(Event, UnboundEventsGiveTheDefaultResult) {
  Button b;
  EXPECT_FALSE(b.MouseDown.Raise(1, 2));
  b.Action.Raise();  // nothing to call
  EXPECT_FALSE(b.Action.Bound());
}

TEST(Event, HandlerMayDestroyItsOwnerWhileRaised) {
  auto b = std::make_unique<Button>();
  std::string seen;
  b->MouseDown = [&](int x, int y) {
    seen = std::to_string(x) + "," + std::to_string(y);
    b.reset();  // the running handler is a copy, so this is safe
    return true;
  };
  // The plain pointer is taken beforehand because the handler empties b while the call is still
  // running.
  Button* raw = b.get();
  EXPECT_TRUE(raw->MouseDown(3, 4));
  EXPECT_EQ(seen, "3,4");
  EXPECT_EQ(b, nullptr);
}

}  // namespace
