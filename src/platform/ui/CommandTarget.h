#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace pf {

// Something menu commands can reach: a control, a window or the application. Handlers are
// bound by menu item name (letter case ignored) and answer whether they handled the command.
class CommandTarget {
 public:
  using MenuHandler = std::function<bool()>;

  CommandTarget() = default;
  virtual ~CommandTarget() = default;
  CommandTarget(const CommandTarget&) = delete;
  CommandTarget& operator=(const CommandTarget&) = delete;

  void AddMenuHandler(const std::string& itemName, MenuHandler handler);
  void RemoveMenuHandler(const std::string& itemName);
  bool HasMenuHandler(const std::string& itemName) const;
  // Runs the handler of `itemName`; nullopt when none is bound.
  std::optional<bool> RunMenuHandler(const std::string& itemName);

  // Bound by the owner; the default Event_EnableMenuItems calls it.
  std::function<void()> EnableMenuItems;
  virtual void Event_EnableMenuItems() {
    if (EnableMenuItems) EnableMenuItems();
  }

 private:
  std::map<std::string, MenuHandler> handlers_;
};

}  // namespace pf
