#pragma once
// A `curl` for the curl back end's tests: it writes down what it was started with (where
// another local user could read it) and what it read on standard input, then does `then`.

#include <string>

namespace test {

// Writes an executable "curl" into `folder` and returns its path. Each run appends its
// arguments, one a line, to folder/args and its standard input to folder/stdin, then runs
// the shell text `then` with that input on its standard input ("$@" are the arguments).
std::string WriteStandInCurl(const std::string& folder, const std::string& then);

}  // namespace test
