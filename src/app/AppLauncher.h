#pragma once

#include <string>
#include <vector>

#include "app/SingleInstance.h"

// The process's start: hands the command line to an instance already running, or makes the
// application object and runs it.
namespace AppLauncher {

// What a command line asks of the application: the URL text after "$URL " (quotes
// removed, commas made line separators) and the documents named before it.
struct Request {
  std::string urlText;
  std::vector<std::string> documents;  // absolute paths of existing files
};
Request ParseArguments(const std::vector<std::string>& args);

// The hand-over of a request to a running instance.
std::vector<SingleInstance::Message> Messages(const Request& request);

int Main(int argc, char** argv);

}  // namespace AppLauncher
