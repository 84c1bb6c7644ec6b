/*
 * Writes an executable shell script that saves each run's input in a file named by its process id,
 * so that the input can be both logged and read again by `then`.
 */
#include "support/StandInCurl.h"

#include <sys/stat.h>

#include <fstream>

namespace test {

std::string WriteStandInCurl(const std::string& folder, const std::string& then) {
  const std::string path = folder + "/curl";
  {
    // The inner scope closes the file before the script can be run.
    std::ofstream script(path);
    script << "#!/bin/sh\n"
              "d='"
           << folder
           << "'\n"
              "printf '%s\\n' \"$@\" >> \"$d/args\"\n"
              "cat > \"$d/in.$$\"\n"
              "cat \"$d/in.$$\" >> \"$d/stdin\"\n"
              "exec < \"$d/in.$$\"\n"
           << then << "\n";
  }
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace test
