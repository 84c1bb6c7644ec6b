#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace pf {

// One item of a menu bar or a contextual menu, found by Name. The text "-" makes a
// separator. KeyboardShortcut is written "Cmd+S" or "Cmd+Shift+C"; Command stands for Ctrl.
// AutoEnable items are enabled by every enabling pass, the others only by handlers.
class MenuItem {
 public:
  enum class Kind { Plain, Prefs, About, Quit };

  MenuItem();
  explicit MenuItem(std::string name, std::string text = {}, std::string shortcut = {},
                    bool autoEnable = false, Kind kind = Kind::Plain);
  ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& n) { name_ = n; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& t);
  const std::string& KeyboardShortcut() const { return shortcut_; }
  void SetKeyboardShortcut(const std::string& s);
  bool AutoEnable() const { return autoEnable_; }
  void SetAutoEnable(bool b) { autoEnable_ = b; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool b);
  bool Checked() const { return checked_; }
  void SetChecked(bool b);
  // Shown when the pointer rests on the item (disabled items too): why it cannot be chosen.
  const std::string& HelpTag() const { return helpTag_; }
  void SetHelpTag(const std::string& text);
  Kind ItemKind() const { return kind_; }
  bool IsSeparator() const { return text_ == "-"; }
  // Free for the caller.
  std::string Tag;

  // Children.
  MenuItem& Append(std::unique_ptr<MenuItem> child);
  MenuItem& Append(std::string name, std::string text, std::string shortcut = {},
                   bool autoEnable = false, Kind kind = Kind::Plain);
  // A contextual menu row: named after its text, enabled.
  MenuItem& AddRow(const std::string& text);
  int Count() const { return static_cast<int>(children_.size()); }
  MenuItem& Item(int i) const;
  MenuItem* Parent() const { return parent_; }
  void Remove(int i);
  void RemoveAll();
  // Finds an item by name in the whole subtree (letter case ignored), this item included.
  MenuItem* Child(const std::string& name);
  void ForEach(const std::function<void(MenuItem&)>& fn);

  // Shows the children as a pop-up menu at the mouse; the chosen item, or nullptr. Whatever
  // closes the menu ends its loop; none opens while another menu is open or a quit is on its
  // way, and the window of `owner` closing closes it. Answered by the DialogResponder while one
  // exists.
  MenuItem* PopUp(QWidget* owner = nullptr);

  // While one lives, the next menu shown opens at `global` (a screen point) instead of at the
  // mouse: the Menu key's menu opens at the focused row or field, as a keyboard user looks.
  class PlaceScope {
   public:
    explicit PlaceScope(const QPoint& global);
    ~PlaceScope();
    PlaceScope(const PlaceScope&) = delete;
    PlaceScope& operator=(const PlaceScope&) = delete;
  };

  // Called when the item is chosen from a menu bar (set on the root by MenuBar).
  std::function<void(MenuItem&)> Triggered;

  // The shortcut as Qt reads it ("Ctrl+Shift+C"); empty for none.
  std::string QtShortcut() const;
  QAction* Action();
  QMenu* Menu();

 private:
  void UpdateAction();
  void AddTo(QMenu& menu);
  MenuItem& Root();

  std::string name_;
  std::string text_;
  std::string shortcut_;
  std::string helpTag_;
  bool autoEnable_ = false;
  bool enabled_ = true;
  bool checked_ = false;
  Kind kind_ = Kind::Plain;
  MenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> children_;
  std::unique_ptr<QAction> action_;
  std::unique_ptr<QMenu> menu_;
};

}  // namespace pf
