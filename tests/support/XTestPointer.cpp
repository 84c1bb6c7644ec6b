#include "support/XTestPointer.h"

#include <dlfcn.h>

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
  Button(true);
}

void XTestPointer::Release() {
  Button(false);
}

void XTestPointer::Button(bool down) {
  if (!display_) return;
  button_(display_, 1, down ? 1 : 0, 0);
  flush_(display_);
}

}  // namespace test
