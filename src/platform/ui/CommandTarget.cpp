/*
 * Keeps menu handlers in a map under the lower-cased item name, so every lookup folds its name
 * through Key first and a second handler for a name replaces the first.
 */
#include "platform/ui/CommandTarget.h"

#include <algorithm>
#include <cctype>

namespace pf {
namespace {

std::string Key(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void CommandTarget::AddMenuHandler(const std::string& itemName, MenuHandler handler) {
  handlers_[Key(itemName)] = std::move(handler);
}

void CommandTarget::RemoveMenuHandler(const std::string& itemName) {
  handlers_.erase(Key(itemName));
}

bool CommandTarget::HasMenuHandler(const std::string& itemName) const {
  return handlers_.count(Key(itemName)) > 0;
}

// An empty function bound to a name counts as none here, though HasMenuHandler answers true for
// it.
std::optional<bool> CommandTarget::RunMenuHandler(const std::string& itemName) {
  auto it = handlers_.find(Key(itemName));
  if (it == handlers_.end() || !it->second) return std::nullopt;
  MenuHandler h = it->second;  // the handler may rebind itself
  return h();
}

}  // namespace pf
