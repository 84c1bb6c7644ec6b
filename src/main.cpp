#include "app/AppLauncher.h"
#include "scripts/ScriptLoader.h"

int main(int argc, char** argv) {
  // The script loaders sit above the application shell, so they plug in before start-up.
  ScriptLoader::Install();
  return AppLauncher::Main(argc, argv);
}
