#pragma once

#include <string>

#include "app/WindowMaker.h"
#include "app/win_window.h"

// A scrap window as the application shell and the item settings window see it: any number
// may be open, each made by New() and shown at once; its close request stores its geometry.
// The window lives above the shell and puts its class in through SetFactory; until then
// New() makes no window.
class ScrapWindowBase : public win_window, public WindowMaker<ScrapWindowBase> {
 public:
  ~ScrapWindowBase() override = 0;

  // Shows the text editor page, its tab pressed, with `text` as the editor's whole text
  // (a fetched page source).
  virtual void MP_EditorPageWith(const std::string& text) = 0;
};

inline ScrapWindowBase::~ScrapWindowBase() = default;
