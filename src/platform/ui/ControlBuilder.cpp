/*
 * Carries out the untyped steps of a control table row: each call passes one setting straight to
 * the row's control, and containers are looked up by name in the window at that moment.
 */
#include "platform/ui/ControlBuilder.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

namespace pf {
namespace {

Control& Named(Window& w, const std::string& name) {
  Control* c = w.ControlNamed(name);
  if (!c) throw NilObjectException("NilObjectException: no control " + name);
  return *c;
}

}  // namespace

void ControlBuilderBase::Page(const std::string& container, int pageFrom1) {
  // A control already inside a container keeps it; the page is that of the nearest panel.
  Control* c = control_.Container() ? control_.Container() : &Named(window_, container);
  control_.SetContainer(c, pageFrom1);
}
// Keeps the page already set, so page("P", 2) and parent("G") can come in either order: both end
// with container G and page 2.
void ControlBuilderBase::Parent(const std::string& container) {
  control_.SetContainer(&Named(window_, container), control_.PanelIndex());
}
void ControlBuilderBase::Tab(int index) {
  control_.SetTabIndex(index);
}
void ControlBuilderBase::NoTab() {
  control_.SetTabStop(false);
}
void ControlBuilderBase::Hidden() {
  control_.SetVisible(false);
}
void ControlBuilderBase::Disabled() {
  control_.SetEnabled(false);
}
void ControlBuilderBase::Help(const std::string& text) {
  control_.SetHelpTag(text);
}
void ControlBuilderBase::Font(const std::string& name, int size) {
  control_.SetTextFont(name);
  control_.SetTextSize(size);
}
void ControlBuilderBase::Bold() {
  control_.SetBold(true);
}
void ControlBuilderBase::BindMenu(const std::string& item, std::function<bool()> handler) {
  control_.AddMenuHandler(item, std::move(handler));
}
// ControlBuilder casts this back to Window* before its dynamic_cast, so it has to be the address
// of the Window object itself.
void* ControlBuilderBase::WindowAddress() const {
  return &window_;
}

}  // namespace pf
