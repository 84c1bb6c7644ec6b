#include "transfer/DCThread.h"

#include <exception>

transfer::FolderLayout DCThread::Layout() {
  transfer::FolderLayout layout;
  layout.SaveFolder = SaveFolder;
  layout.inURL = inURL;
  layout.ScriptSelDLFolder = ScriptSelDLFolder;
  layout.YieldHook = [] { pf::Thread::Yield(); };
  return layout;
}

void DCThread::Strategy(void (transfer::FolderLayout::*step)()) {
  transfer::FolderLayout layout = Layout();
  (layout.*step)();
  SaveFolder = layout.SaveFolder;
}

void DCThread::ApplyMode() {
  SaveFolder = f;
  transfer::FolderLayout layout = Layout();
  try {
    layout.Apply(myDirectory);
  } catch (const std::exception&) {
    // The folder reached so far serves; the transfer reports what it cannot create there.
  }
  SaveFolder = layout.SaveFolder;
}
