/*
 * Keeps radio buttons exclusive by hand, among those with the same container and page. A change of
 * state, whether by click, arrow key or SetValue, arrives through Qt's toggled signal in Toggled.
 * That clears the rest of the group, moves the group's Tab stop and raises Action on the button
 * that was switched on.
 */
#include "platform/ui/RadioButton.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>

#include "platform/ui/CaptionButton.h"
#include "platform/ui/Window.h"

namespace pf {

using RadioCaption =
    CaptionButton<QRadioButton, QStyle::CE_RadioButton, QStyle::SE_RadioButtonIndicator>;

// Arrow keys move the choice within the group.
class RadioWidget : public RadioCaption {
 public:
  RadioWidget(RadioButton& r, QWidget* parent) : RadioCaption(parent), r_(r) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Up:
      case Qt::Key_Left:
        r_.MoveChoice(-1);
        // Returns without calling the base class, whose own arrow key handling would also move the
        // focus.
        return;
      case Qt::Key_Down:
      case Qt::Key_Right:
        r_.MoveChoice(1);
        return;
      default:
        RadioCaption::keyPressEvent(e);
    }
  }

 private:
  RadioButton& r_;
};

QWidget* RadioButton::CreateWidget(QWidget* parent) {
  b_ = new RadioWidget(*this, parent);
  // Every control is a sibling in the content area, so Qt's own exclusivity would span the
  // whole window: the group is the container's radio buttons, kept here.
  b_->setAutoExclusive(false);
  QObject::connect(b_, &QRadioButton::toggled, [this](bool on) { Toggled(on); });
  // A second click on the selected button leaves it selected.
  QObject::connect(b_, &QRadioButton::clicked, [this](bool on) {
    if (!on) b_->setChecked(true);
  });
  return b_;
}

std::vector<RadioButton*> RadioButton::Group() const {
  std::vector<RadioButton*> group;
  for (Control* c : Win().Controls()) {
    auto* r = dynamic_cast<RadioButton*>(c);
    if (r && r->Container() == Container() && r->PanelIndex() == PanelIndex()) group.push_back(r);
  }
  // Buttons with equal TabIndex keep the order in which the window lists them.
  std::stable_sort(group.begin(), group.end(),
                   [](RadioButton* a, RadioButton* b) { return a->TabIndex() < b->TabIndex(); });
  return group;
}

void RadioButton::Toggled(bool on) {
  if (!on) {
    UpdateGroupTabStop();
    return;
  }
  // Each SetValue(false) enters Toggled again on the other button, which only updates the Tab stop
  // there: no further clearing and no Action for the buttons switched off.
  for (RadioButton* r : Group())
    if (r != this && r->Value()) r->SetValue(false);
  UpdateGroupTabStop();
  Raise("Action", [&] { Event_Action(); });
}

void RadioButton::MoveChoice(int step) {
  std::vector<RadioButton*> group = Group();
  group.erase(std::remove_if(group.begin(), group.end(),
                             [this](RadioButton* r) {
                               // This button stays in the list even when hidden or disabled, so
                               // the search for its position below always finds it.
                               return r != this &&
                                      !(r->EffectivelyVisible() && r->EffectivelyEnabled());
                             }),
              group.end());
  const auto n = static_cast<int>(group.size());
  if (n < 2) return;
  const auto at = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
  // Adding n keeps the index from going negative: with 3 buttons, at 0 and step -1, (0 - 1 + 3) %
  // 3 is 2, the last one.
  RadioButton* next = group[static_cast<size_t>((at + step + n) % n)];
  next->SetValue(true);
  next->Widget()->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void RadioButton::UpdateGroupTabStop() {
  // One Tab stop for the group: the chosen button, else the first that can take it.
  std::vector<RadioButton*> group = Group();
  RadioButton* stop = nullptr;
  for (RadioButton* r : group)
    if (r->Value() && r->EffectivelyEnabled()) stop = r;
  // Has an effect only when no button is chosen or the chosen one is disabled.
  for (RadioButton* r : group)
    if (!stop && r->EffectivelyVisible() && r->EffectivelyEnabled()) stop = r;
  // ClickFocus takes the other buttons out of the Tab order but still lets a click focus them.
  // Buttons whose TabStop is off keep the policy they have.
  for (RadioButton* r : group)
    if (r->TabStop()) r->Widget()->setFocusPolicy(r == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioButton::TabOrderChanged() {
  UpdateGroupTabStop();
}

void RadioButton::SetCaption(const std::string& s) {
  caption_ = s;
  // The cast holds because CreateWidget makes b_ a RadioWidget.
  static_cast<RadioWidget*>(b_)->SetCaption(QString::fromStdString(s));
}

bool RadioButton::Value() const {
  return b_->isChecked();
}
void RadioButton::SetValue(bool v) {
  // Qt sends toggled only on a real change, so setting the state it already has raises no Action.
  b_->setChecked(v);
}

void RadioButton::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
