#include "platform/core/Fiber.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

void SuspendHere() {
  pf::Fiber::Current()->Suspend();
}

std::string What(const std::exception_ptr& e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  }
  return "(none)";
}

// Catches its own exception, yields inside the handler, then looks at it and rethrows it.
std::function<void()> HandlerThatYields(const std::string& name, std::vector<std::string>& seen) {
  return [name, &seen] {
    try {
      try {
        throw std::runtime_error(name);
      } catch (...) {
        SuspendHere();
        seen.push_back(name + " handles " + What(std::current_exception()));
        throw;
      }
    } catch (const std::exception& e) {
      seen.push_back(name + " rethrew " + e.what());
    }
  };
}

TEST(Fiber, EachFiberKeepsTheExceptionsItIsHandling) {
  std::vector<std::string> seen;
  pf::Fiber a(64 * 1024, HandlerThatYields("a", seen));
  pf::Fiber b(64 * 1024, HandlerThatYields("b", seen));
  try {
    throw std::logic_error("main");
  } catch (...) {
    a.Resume();  // a suspends inside its handler
    b.Resume();  // b catches on top of it
    a.Resume();
    b.Resume();
    // The main stack's own handler is untouched by the fibers' throws and catches.
    EXPECT_EQ(What(std::current_exception()), "main");
  }
  EXPECT_TRUE(a.Finished() && b.Finished());
  EXPECT_EQ(seen,
            (std::vector<std::string>{"a handles a", "a rethrew a", "b handles b", "b rethrew b"}));
  EXPECT_EQ(std::current_exception(), nullptr);
}

// A fiber that yields in a destructor while its exception unwinds has that exception in flight;
// the main stack and other fibers do not.
TEST(Fiber, AnExceptionInFlightStaysWithItsFiber) {
  struct YieldsWhenDestroyed {
    int* inFlight;
    ~YieldsWhenDestroyed() {
      SuspendHere();
      *inFlight = std::uncaught_exceptions();
    }
  };
  int inFlight = -1;
  pf::Fiber unwinding(64 * 1024, [&] {
    try {
      YieldsWhenDestroyed y{&inFlight};
      throw 1;
    } catch (int) {
    }
  });
  unwinding.Resume();
  EXPECT_EQ(std::uncaught_exceptions(), 0);
  int other = -1;
  pf::Fiber bystander(64 * 1024, [&] { other = std::uncaught_exceptions(); });
  bystander.Resume();
  EXPECT_EQ(other, 0);
  unwinding.Resume();
  EXPECT_EQ(inFlight, 1);
  EXPECT_TRUE(unwinding.Finished());
}

}  // namespace
