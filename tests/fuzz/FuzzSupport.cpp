#include "FuzzSupport.h"

#include <QCoreApplication>

namespace fuzz {

void EnsureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);  // lives as long as the process
}

}  // namespace fuzz
