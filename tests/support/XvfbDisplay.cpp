#include "support/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern char** environ;

namespace test {
namespace {

std::string Cookie() {
  std::random_device random;
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 32; ++i) hex += digits[random() % 16];
  return hex;
}

// Runs `argv` quietly and waits for it; true when it exited with 0.
bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The display number Xvfb writes to `fd` once it accepts clients; -1 on time-out or EOF.
int ReadDisplayNumber(int fd, std::chrono::milliseconds limit) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char buf[32];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return -1;
    text.append(buf, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos) return std::atoi(text.c_str());
  }
  return -1;
}

}  // namespace

XvfbDisplay::XvfbDisplay() {
  if (!Start()) Stop();
}

XvfbDisplay::~XvfbDisplay() {
  Stop();
}

bool XvfbDisplay::Start() {
  char pattern[] = "/tmp/quorvin-xvfb-XXXXXX";
  if (!mkdtemp(pattern)) {
    failure_ = "no temporary folder";
    return false;
  }
  folder_ = pattern;
  authFile_ = folder_ + "/Xauthority";
  const std::string cookie = Cookie();
  // The server reads every cookie in the file whatever display it names; clients look theirs
  // up by display number, added once the number is known.
  if (!Run({"xauth", "-q", "-f", authFile_, "add", ":0", ".", cookie})) {
    failure_ = "xauth is not installed or failed";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = "no pipe";
    return false;
  }
  // The write end goes to Xvfb as descriptor 3, without close-on-exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, (folder_ + "/log").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // -terminate: the server also ends when its last client goes, should this process die.
  std::vector<std::string> argv = {"Xvfb",    "-displayfd", "3",           "-auth",
                                   authFile_, "-terminate", "-nolisten",   "tcp",
                                   "-screen", "0",          "1280x1024x24"};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    pid_ = -1;
    close(fds[0]);
    failure_ = "Xvfb is not installed";
    return false;
  }
  const int number = ReadDisplayNumber(fds[0], std::chrono::seconds(60));
  close(fds[0]);
  if (number < 0) {
    std::ifstream log(folder_ + "/log");
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The cause comes last, after the complaints of every display number it tried.
    const size_t fatal = said.rfind("Fatal server error");
    failure_ =
        "Xvfb did not start: " +
        said.substr(fatal != std::string::npos ? fatal
                                               : said.size() - std::min<size_t>(said.size(), 300));
    return false;
  }
  const std::string display = ":" + std::to_string(number);
  if (!Run({"xauth", "-q", "-f", authFile_, "add", display, ".", cookie})) {
    failure_ = "xauth failed";
    return false;
  }
  display_ = display;
  return true;
}

void XvfbDisplay::Stop() {
  display_.clear();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace test
