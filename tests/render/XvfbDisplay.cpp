/*
 * Runs Xvfb and xauth as child processes that share one temporary folder, which holds the cookie
 * file and their logs. Start writes a first cookie entry, launches the server, reads the display
 * number it reports through a pipe, adds an entry for that display and only then changes the
 * environment. Each step records what it created in the members, so the destructor can clean up
 * after a Start that failed halfway.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern char** environ;

namespace render_test {
namespace {

// Starts an argument vector with its output in `log` and, when `keepFd` is not -1, that
// descriptor left open for it; -1 when it could not start.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log, int keepFd = -1) {
  // The pointers borrow the strings of `args`, which outlive the spawn call; the closing null
  // marks the end of the vector.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the open of descriptor 1, so that stderr joins stdout in the log.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  // The same number, now without close-on-exec.
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&fa, keepFd, keepFd);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Runs an argument vector to its end.
bool Run(const std::vector<std::string>& args, const std::string& log) {
  const pid_t pid = Spawn(args, log);
  if (pid < 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string RandomCookie() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 32; ++i) s += hex[rd() % 16];
  return s;
}

}  // namespace

XvfbDisplay::~XvfbDisplay() {
  // The guard matters: kill with -1 would signal every process this user may signal. Waiting for
  // the exit reaps the child and keeps the server from using the folder while it is removed.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

bool XvfbDisplay::Authorize(const std::string& display, std::string& why) const {
  if (Run({"xauth", "-q", "-f", authFile_, "add", display, ".", cookie_}, folder_ + "/xauth.log"))
    return true;
  why = "xauth could not write the cookie";
  return false;
}

bool XvfbDisplay::Start(std::string& why) {
  std::string templ = (std::filesystem::temp_directory_path() / "quorvin-x.XXXXXX").string();
  if (!mkdtemp(templ.data())) {
    why = "no temporary folder";
    return false;
  }
  folder_ = templ;
  authFile_ = folder_ + "/auth";
  cookie_ = RandomCookie();
  // The server takes every cookie of its file, whatever display the entry names; the
  // client's entry follows once the display is known.
  if (!Authorize(":0", why)) return false;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = "no pipe";
    return false;
  }
  const std::string writeFd = std::to_string(fds[1]);
  const std::string log = folder_ + "/xvfb.log";
  pid_ = Spawn({"Xvfb", "-displayfd", writeFd, "-auth", authFile_, "-nolisten", "tcp", "-screen",
                "0", "1280x1024x24"},
               log, fds[1]);
  // With the parent's copy closed, a server that exits early ends the pipe, and read returns 0
  // instead of poll waiting out its ten seconds.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    why = "Xvfb is not installed";
    return false;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The number may arrive in pieces, so reading goes on to the newline: "9" then "9\n" gives
  // display ":99".
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    std::ifstream in(log);
    why = "Xvfb did not report a display: " +
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return false;
  }
  number.resize(number.find('\n'));
  const std::string display = ":" + number;
  if (!Authorize(display, why)) return false;
  setenv("DISPLAY", display.c_str(), 1);
  setenv("XAUTHORITY", authFile_.c_str(), 1);
  return true;
}

}  // namespace render_test
