#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppLauncher.h"

int main(int argc, char** argv) {
  return AppLauncher::Main(argc, argv);
}
