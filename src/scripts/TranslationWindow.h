#pragma once

#include <string>
#include <vector>

// The download window as the URL-translation runners see it: what a script's outputs may
// change besides the window's cookie jar, which the runners are handed as a list. The window
// lives above the scripts and implements this.
class TranslationWindow {
 public:
  // Refills the window's cookie page from its cookie jar.
  virtual void MP_CookieReload() = 0;
  // The current item downloads over one connection (p_itijiBunkatsuDLStop).
  virtual void MP_SplitOverOneConnection() = 0;
  // Ticks the window's split-download box.
  virtual void MP_TickSplitBox() = 0;

 protected:
  ~TranslationWindow() = default;
};
