// Test program for the shell tests. The first argument picks what it does:
//   args A B ...   prints each argument as "<length>:<bytes>\n"
//   exit N         exits with status N
//   abort          dies by SIGABRT
//   stream         prints "first\n", then copies standard input to output, then "last\n"
//   split          "out\n" on standard output, "err\n" on standard error
//   sleep MS       sleeps
//   spawn          starts a child that sleeps, prints its pid, then sleeps itself
//   env NAME       prints the variable's value
//   pwd            prints the current folder
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) std::printf("%zu:%s\n", std::strlen(argv[i]), argv[i]);
  } else if (mode == "exit" && argc > 2) {
    return std::atoi(argv[2]);
  } else if (mode == "abort") {
    signal(SIGABRT, SIG_DFL);
    raise(SIGABRT);
  } else if (mode == "stream") {
    std::printf("first\n");
    std::fflush(stdout);
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) std::fwrite(buf, 1, n, stdout);
    std::printf("last\n");
  } else if (mode == "split") {
    std::fprintf(stdout, "out\n");
    std::fflush(stdout);
    std::fprintf(stderr, "err\n");
  } else if (mode == "sleep" && argc > 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
  } else if (mode == "spawn") {
    pid_t child = fork();
    if (child == 0) {
      // Closes its copy of the pipes so that only the group kill can end it early.
      std::fclose(stdout);
      sleep(30);
      _exit(0);
    }
    std::printf("%d\n", static_cast<int>(child));
    std::fflush(stdout);
    sleep(30);
  } else if (mode == "env" && argc > 2) {
    const char* v = std::getenv(argv[2]);
    std::printf("%s\n", v ? v : "(unset)");
  } else if (mode == "pwd") {
    char buf[4096];
    std::printf("%s\n", getcwd(buf, sizeof buf) ? buf : "?");
  } else {
    return 101;
  }
  return 0;
}
