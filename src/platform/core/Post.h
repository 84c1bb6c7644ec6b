#pragma once

#include <functional>
#include <memory>
#include <string>

namespace pf {

// An owner's liveness token for deferred calls. Calls posted against it are dropped when the
// owner is destroyed or calls Renew (a reset, a new connection): late deliveries of an old
// generation never reach the new one.
class Lifetime {
 public:
  Lifetime() = default;
  ~Lifetime() = default;
  // Each owner has its own token; a copied object starts a new life.
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) {
    Renew();
    return *this;
  }

  // Drops every call posted so far.
  void Renew() { token_ = std::make_shared<char>(0); }
  std::weak_ptr<void> Watch() const { return token_; }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// Runs `fn` on a later turn of the event loop, never inside the caller, unless `owner` was
// destroyed or renewed in between. A run-time error escaping `fn` is reported as
// "Error<name>".
void Post(const Lifetime& owner, std::function<void()> fn, const std::string& name = "Post");

// Same, with a delay in milliseconds.
void PostDelayed(const Lifetime& owner, int ms, std::function<void()> fn,
                 const std::string& name = "Post");

}  // namespace pf
