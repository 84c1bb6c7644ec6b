#pragma once

// Some servers answer every range with the right 206 head and then end its body at one place,
// at every try, while the whole file comes complete over one connection. A split whose
// segments keep ending short there, with nothing gained by their restarts, never finishes:
// instead of giving up, the item goes on over one connection, once, from the file's start
// (a ranged continuation would meet the same end), and its retries stay on one connection.
class SplitFallback {
 public:
  // The split is about to give up after a segment failed with `code`: true when the item
  // goes on over one connection instead. Only a body cut short qualifies; a refusal or a
  // file that cannot be written fails alike over one connection.
  bool Take(int code);
  // The split cannot go on whatever the failure: its ranges come as the whole file, or every
  // answer names another version. True when the item goes on over one connection (once).
  bool TakeUnsplittable();
  // The current item has gone over to one connection.
  bool Taken() const { return taken_; }
  // Another item, or a start by the user: a split is tried again.
  void Reset() { taken_ = false; }

 private:
  bool taken_ = false;
};
