#pragma once

namespace pf {

// A control's place in its window's content area.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The window edges a control keeps its distance to when the window is resized; a control
// locked to both opposite edges stretches.
enum Lock : unsigned {
  kLockNone = 0,
  kLockLeft = 1,
  kLockTop = 2,
  kLockRight = 4,
  kLockBottom = 8,
};

namespace layout {
inline constexpr unsigned L = kLockLeft;
inline constexpr unsigned T = kLockTop;
inline constexpr unsigned R = kLockRight;
inline constexpr unsigned B = kLockBottom;
inline constexpr unsigned LT = L | T;
inline constexpr unsigned TR = T | R;
inline constexpr unsigned LB = L | B;
inline constexpr unsigned RB = R | B;
inline constexpr unsigned LTR = L | T | R;
inline constexpr unsigned LRB = L | R | B;
inline constexpr unsigned TRB = T | R | B;
inline constexpr unsigned LTB = L | T | B;
inline constexpr unsigned LTRB = L | T | R | B;
}  // namespace layout

// Moves or stretches `r` after the content area grew by dw, dh.
inline Rect ApplyLocks(Rect r, unsigned locks, int dw, int dh) {
  const bool l = locks & kLockLeft, rt = locks & kLockRight;
  const bool t = locks & kLockTop, b = locks & kLockBottom;
  if (l && rt)
    r.width += dw;
  else if (rt)
    r.left += dw;
  if (t && b)
    r.height += dh;
  else if (b)
    r.top += dh;
  return r;
}

}  // namespace pf
