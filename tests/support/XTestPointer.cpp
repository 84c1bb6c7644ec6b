#include "support/XTestPointer.h"

#include <QTimer>

#include <dlfcn.h>

#include <functional>
#include <vector>

#include "support/RunUntil.h"

namespace test {
namespace {

template <typename F>
bool Symbol(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

}  // namespace

XTestPointer::XTestPointer() {
  // No headers for XTEST on the build machines: the two libraries are opened by name.
  x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11_ || !xtst_) return;
  void* (*open)(const char*) = nullptr;
  if (!Symbol(x11_, "XOpenDisplay", open) || !Symbol(x11_, "XFlush", flush_) ||
      !Symbol(x11_, "XCloseDisplay", close_) || !Symbol(xtst_, "XTestFakeMotionEvent", motion_) ||
      !Symbol(xtst_, "XTestFakeButtonEvent", button_))
    return;
  display_ = open(nullptr);
}

XTestPointer::~XTestPointer() {
  if (display_) close_(display_);
  if (xtst_) dlclose(xtst_);
  if (x11_) dlclose(x11_);
}

void XTestPointer::Move(const QPoint& global) {
  if (!display_) return;
  motion_(display_, -1, global.x(), global.y(), 0);
  flush_(display_);
}

void XTestPointer::Press() {
  Button(1, true);
}

void XTestPointer::Release() {
  Button(1, false);
}

void XTestPointer::Wheel(int clicks) {
  // X gives the wheel as buttons 4 (away) and 5 (towards), a press and release a click.
  const unsigned int button = clicks < 0 ? 4 : 5;
  for (int i = 0; i < (clicks < 0 ? -clicks : clicks); ++i) {
    Button(button, true);
    Button(button, false);
  }
}

bool XTestPointer::Drag(const QPoint& from, const QPoint& to) {
  std::vector<std::function<void()>> steps;
  steps.push_back([=, this] { Move(from); });
  steps.push_back([this] { Press(); });
  constexpr int kSteps = 12;
  for (int i = 1; i <= kSteps; ++i) {
    // The first steps go down too, past the distance that starts a drag.
    const QPoint p = from + (to - from) * i / kSteps + QPoint(0, i < 3 ? 8 * i : 0);
    steps.push_back([=, this] { Move(p); });
  }
  // A last move at the target, so that it has been told where the drop is.
  steps.push_back([=, this] { Move(to + QPoint(1, 0)); });
  steps.push_back([=, this] { Move(to); });
  steps.push_back([this] { Release(); });
  size_t next = 0;
  QTimer timer;
  timer.setInterval(40);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (next < steps.size()) steps[next++]();
  });
  timer.start();
  const bool ran = RunUntil([&] { return next == steps.size(); }, 10000);
  timer.stop();
  RunFor(100);
  return ran;
}

void XTestPointer::Button(unsigned int button, bool down) {
  if (!display_) return;
  button_(display_, button, down ? 1 : 0, 0);
  flush_(display_);
}

void XTestPointer::RightClick() {
  Button(3, true);
  Button(3, false);
}

}  // namespace test
