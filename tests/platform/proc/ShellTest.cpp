/*
 * Runs pf::Shell against a small helper program and checks what a caller can see: output, exit
 * codes, error texts and the moment Completed is called. The usual path is Execute, then
 * test::RunUntil until a Watch has counted the completion, and only then a look at the results. A
 * RunFor after that leaves time for a stray extra completion to show itself. Several tests reuse
 * one shell for many commands, so the awaited count rises by one per command and settings made
 * earlier still apply to later ones.
 */
#include "platform/proc/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/TempFolder.h"
#include "support/RunUntil.h"

namespace {

using pf::Shell;

const std::string kHelper = SHELL_HELPER;

// Counts completions of a shell.
struct Watch {
  // The handler captures this, so a Watch must stay where it was built: a copy would leave the
  // shell counting into the first one.
  explicit Watch(Shell& shell) {
    shell.Completed = [this](Shell& s) {
      ++count;
      runningInside = s.IsRunning();
    };
  }
  int count = 0;
  // Starts as true so that a later EXPECT_FALSE passes only if the handler really ran and found
  // the shell no longer running.
  bool runningInside = true;
};

// A process of ours that is still there, running or a zombie not yet reaped.
bool Alive(pid_t pid) {
  // Signal 0 delivers nothing and only asks whether the process exists; EPERM means it exists but
  // may not be signalled. The check for a positive pid comes first because kill takes zero and
  // negative numbers as process groups.
  return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// Whether a process has ended, whoever reaps it: an orphan's zombie waits for the machine's
// first process, which may take its time.
bool Ended(pid_t pid) {
  // An entry that cannot be read means that the process is already gone, which counts as ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last.
  const size_t close = line.rfind(')');
  // The state stands two places after the last parenthesis: in "42 (a) b) S 1" that is position 8,
  // so the state is at 10. A line cut short before it counts as ended.
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  // Z is a zombie, X and x are dead; in each of them the program no longer runs, even if nobody
  // has reaped it yet.
  return state == 'Z' || state == 'X' || state == 'x';
}

TEST(Shell, ArgumentsArriveUnchanged) {
  TempFolder tmp;
  const std::string pwned = tmp / "pwned";
  // The first entry picks the helper's mode. The others would be split, expanded, dropped or taken
  // for options if a command line were put together from them; the touch would leave a file behind
  // as proof.
  std::vector<std::string> args = {
      "args",
      "a \"quoted\" 'one'",
      "$(touch " + pwned + ")",
      "x; rm -rf /",
      "  spaced  ",
      "@file",
      "-o",
      "--header=X: y",
      "日本語 ファイル",
      "",
      "`id`|&>*?",
  };
  Shell shell;
  Watch watch(shell);
  ASSERT_TRUE(shell.Execute(kHelper, args));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }));
  std::string expected;
  // Starts at 1 because the helper does not print its mode. Both sides count bytes, not
  // characters: the Japanese argument is 9 + 1 + 12 = 22 bytes long, and the empty one must still
  // appear, as "0:".
  for (size_t i = 1; i < args.size(); ++i) {
    expected += std::to_string(args[i].size()) + ":" + args[i] + "\n";
  }
  EXPECT_EQ(shell.Result(), expected);
  EXPECT_EQ(shell.ExitCode(), 0);
  EXPECT_EQ(shell.ErrorText(), "");
  struct stat st {};
  EXPECT_NE(stat(pwned.c_str(), &st), 0);
}

TEST(Shell, OutputIsReadableWhileRunningAndInputReachesIt) {
  Shell shell;
  Watch watch(shell);
  ASSERT_TRUE(shell.Execute({kHelper, "stream"}));
  EXPECT_TRUE(shell.IsRunning());
  // Waits for the text and not for a completion, since the helper now blocks on its input and will
  // not end by itself.
  ASSERT_TRUE(test::RunUntil([&] { return shell.Result() == "first\n"; }));
  EXPECT_EQ(shell.ReadAll(), "first\n");
  // ReadAll hands out only what is new since the last call, while Result keeps the whole output of
  // the run.
  EXPECT_EQ(shell.ReadAll(), "");
  EXPECT_TRUE(shell.IsRunning());
  EXPECT_EQ(watch.count, 0);

  // The helper copies its input until end of file, so "last" can only follow once CloseInput has
  // been called.
  EXPECT_TRUE(shell.WriteLine("echo 日本"));
  shell.CloseInput();
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }));
  EXPECT_FALSE(watch.runningInside);
  EXPECT_EQ(shell.ReadAll(), "echo 日本\nlast\n");
  EXPECT_EQ(shell.Result(), "first\necho 日本\nlast\n");
  test::RunFor(50);
  EXPECT_EQ(watch.count, 1);
}

TEST(Shell, ReportsExitCodesAndSignals) {
  struct Case {
    std::vector<std::string> argv;
    int exitCode;
  } cases[] = {
      {{kHelper, "exit", "0"}, 0},
      {{kHelper, "exit", "3"}, 3},
      {{kHelper, "exit", "255"}, 255},
      {{kHelper, "abort"}, Shell::kCrashed},
  };
  Shell shell;
  Watch watch(shell);
  int expectedCount = 0;
  // The shell and its Watch serve all the cases, so each round waits for one completion more than
  // the round before.
  for (const Case& c : cases) {
    ASSERT_TRUE(shell.Execute(c.argv));
    ASSERT_TRUE(test::RunUntil([&] { return watch.count == expectedCount + 1; })) << c.argv[1];
    ++expectedCount;
    EXPECT_EQ(shell.ExitCode(), c.exitCode) << c.argv[1];
    // Codes from 0 upwards are the program's own and come without an error text; a negative one
    // must bring an explanation.
    EXPECT_EQ(shell.ErrorText().empty(), c.exitCode >= 0) << c.argv[1];
  }
}

TEST(Shell, AMissingProgramCompletesOnceLater) {
  // Three ways to fail: a name not found on the PATH, a path that does not exist, and a file that
  // exists but is normally not executable.
  for (std::string program : {std::string("quorvin-no-such-program"), std::string("/nonexistent/x"),
                              std::string("/etc/hostname")}) {
    Shell shell;
    Watch watch(shell);
    // Execute still answers true here: the failure arrives like any other end, through Completed
    // and the exit code.
    ASSERT_TRUE(shell.Execute(program, {"a"}));
    EXPECT_EQ(watch.count, 0) << program;  // never inside Execute
    EXPECT_TRUE(shell.IsRunning());
    ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; })) << program;
    EXPECT_EQ(shell.ExitCode(), Shell::kNotStarted) << program;
    EXPECT_FALSE(shell.ErrorText().empty()) << program;
    test::RunFor(30);
    EXPECT_EQ(watch.count, 1) << program;
  }
}

TEST(Shell, SeparateChannelsEnvironmentAndWorkingFolder) {
  Shell shell;
  Watch watch(shell);
  shell.SetMergedChannels(false);
  ASSERT_TRUE(shell.Execute({kHelper, "split"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }));
  EXPECT_EQ(shell.Result(), "out\n");
  EXPECT_EQ(shell.ErrorResult(), "err\n");
  // ErrorResult did not use up the text, so ReadAllErrors still delivers it.
  EXPECT_EQ(shell.ReadAllErrors(), "err\n");

  shell.SetMergedChannels(true);
  ASSERT_TRUE(shell.Execute({kHelper, "split"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 2; }));
  // The order is certain because the helper flushes "out" before it writes "err" and both go into
  // one channel.
  EXPECT_EQ(shell.Result(), "out\nerr\n");

  shell.SetEnvironmentVariable("QUORVIN_TEST_VALUE", "a b;c");
  ASSERT_TRUE(shell.Execute({kHelper, "env", "QUORVIN_TEST_VALUE"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 3; }));
  EXPECT_EQ(shell.Result(), "a b;c\n");

  shell.SetWorkingFolder("/");
  ASSERT_TRUE(shell.Execute({kHelper, "pwd"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 4; }));
  EXPECT_EQ(shell.Result(), "/\n");

  // A program name is looked up on the PATH that the program gets.
  std::string folder = kHelper.substr(0, kHelper.rfind('/'));
  // The name below has no slash, so it can only be found through this PATH, which holds nothing
  // but the helper's folder.
  shell.SetEnvironmentVariable("PATH", folder);
  ASSERT_TRUE(shell.Execute({"shell_helper", "exit", "7"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 5; }));
  EXPECT_EQ(shell.ExitCode(), 7);
}

// Standard output on a descriptor of the caller's (a file curl writes without opening it);
// standard error still arrives in the output.
TEST(Shell, StandardOutputGoesToTheCallersDescriptor) {
  TempFolder tmp;
  const std::string path = tmp / "out";
  // O_CLOEXEC closes this descriptor in a started program, so the helper can write to the file
  // only if the shell hands it over as standard output.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  Shell shell;
  Watch watch(shell);
  shell.SetStandardOutput(fd);
  ASSERT_TRUE(shell.Execute({kHelper, "split"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }));
  EXPECT_EQ(shell.Result(), "err\n");
  // With -1 standard output is captured again, so the second run shows both lines in Result.
  shell.SetStandardOutput(-1);
  ASSERT_TRUE(shell.Execute({kHelper, "split"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 2; }));
  EXPECT_EQ(shell.Result(), "out\nerr\n");
  ::close(fd);
  char text[16] = {};
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(in, 0);
  // Exactly the 4 bytes of "out\n" from the first run: had the second run still written here,
  // there would be 8. The zeroed buffer supplies the terminator for the comparison below.
  EXPECT_EQ(::read(in, text, sizeof text), 4);
  ::close(in);
  EXPECT_STREQ(text, "out\n");
}

TEST(Shell, CloseEndsTheProgramAndItsChildrenWithoutCompletion) {
  Shell shell;
  Watch watch(shell);
  ASSERT_TRUE(shell.Execute({kHelper, "spawn"}));
  // Waiting for the line end makes sure that the whole pid has arrived before it is parsed.
  ASSERT_TRUE(test::RunUntil([&] { return shell.Result().find('\n') != std::string::npos; }));
  pid_t grandchild = std::stoi(shell.Result());
  pid_t child = static_cast<pid_t>(shell.PID());
  ASSERT_FALSE(Ended(grandchild));
  shell.Close();
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_FALSE(Alive(child));  // killed and reaped, not a zombie
  // The grandchild would sleep for 30 seconds by itself, so an earlier end shows that Close
  // reached the whole group. It is not our child, hence the wait with Ended instead of an
  // immediate check with Alive.
  EXPECT_TRUE(test::RunUntil([&] { return Ended(grandchild); }, 10000));
  test::RunFor(50);
  EXPECT_EQ(watch.count, 0);

  // A completion that is already on its way is cancelled too: in mode 0 the program has
  // ended when Execute returns, and its completion waits for the loop.
  shell.SetMode(0);
  ASSERT_TRUE(shell.Execute({kHelper, "exit", "0"}));
  shell.Close();
  test::RunFor(50);
  EXPECT_EQ(watch.count, 0);
}

TEST(Shell, DestroyingARunningShellReapsTheChild) {
  auto shell = std::make_unique<Shell>();
  ASSERT_TRUE(shell->Execute({kHelper, "sleep", "20000"}));
  // Without a real pid the check after the reset would prove nothing, as Alive answers false for
  // zero.
  ASSERT_TRUE(test::RunUntil([&] { return shell->PID() > 0; }));
  pid_t pid = static_cast<pid_t>(shell->PID());
  shell.reset();
  EXPECT_FALSE(Alive(pid));
  test::RunFor(20);  // nothing may arrive for the destroyed shell
}

TEST(Shell, TimeLimitKillsTheProgram) {
  Shell shell;
  Watch watch(shell);
  shell.SetTimeLimit(100);
  ASSERT_TRUE(shell.Execute({kHelper, "sleep", "20000"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }, 3000));
  EXPECT_EQ(shell.ExitCode(), Shell::kTimedOut);
  EXPECT_EQ(shell.ErrorText(), "timed out");

  // In asynchronous mode TimeOut is only kept: a value in seconds must not kill anything.
  shell.SetTimeLimit(0);
  // The time limit was switched off just before, so only this value could end the 100 ms sleep
  // early, and it would if it were taken as one millisecond.
  shell.SetTimeOut(1);
  ASSERT_TRUE(shell.Execute({kHelper, "sleep", "100"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 2; }, 3000));
  EXPECT_EQ(shell.ExitCode(), 0);
}

TEST(Shell, SynchronousModeWaitsUpToTimeOut) {
  Shell shell;
  Watch watch(shell);
  shell.SetMode(0);
  ASSERT_TRUE(shell.Execute({kHelper, "args", "x"}));
  EXPECT_EQ(shell.Result(), "1:x\n");  // already there
  EXPECT_EQ(watch.count, 0);           // still delivered from the loop
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }));

  // In mode 0 the same setting does end the program: Execute returns with kTimedOut already set,
  // long before the 20 seconds are over, and the completion follows from the loop.
  shell.SetTimeOut(100);
  ASSERT_TRUE(shell.Execute({kHelper, "sleep", "20000"}));
  EXPECT_EQ(shell.ExitCode(), Shell::kTimedOut);
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 2; }));
}

TEST(Shell, RefusesASecondCommandWhileRunning) {
  Shell shell;
  Watch watch(shell);
  ASSERT_TRUE(shell.Execute({kHelper, "sleep", "200"}));
  // The refused command must leave the running one alone: the final exit code is the sleeper's 0,
  // not the 1 asked for here.
  EXPECT_FALSE(shell.Execute({kHelper, "exit", "1"}));
  ASSERT_TRUE(test::RunUntil([&] { return watch.count == 1; }));
  EXPECT_EQ(shell.ExitCode(), 0);
}

TEST(Shell, TheHandlerMayRestartOrDestroyTheShell) {
  Shell shell;
  int runs = 0;
  // Restarts from inside the handler: "exit 0" ends as run 1 and starts "exit 1", which ends as
  // run 2 and starts "exit 2"; run 3 starts nothing, so the last code is 2.
  shell.Completed = [&](Shell& s) {
    ++runs;
    if (runs < 3) {
      EXPECT_TRUE(s.Execute({kHelper, "exit", std::to_string(runs)}));
    }
  };
  ASSERT_TRUE(shell.Execute({kHelper, "exit", "0"}));
  ASSERT_TRUE(test::RunUntil([&] { return runs == 3; }));
  EXPECT_EQ(shell.ExitCode(), 2);
  test::RunFor(50);
  EXPECT_EQ(runs, 3);

  auto owned = std::make_unique<Shell>();
  bool done = false;
  // The reset destroys the shell while its own handler is running, and the handler still uses a
  // capture afterwards. The shell therefore has to keep the callable alive until it returns and
  // must not touch its own members after the call.
  owned->Completed = [&](Shell&) {
    owned.reset();
    done = true;
  };
  ASSERT_TRUE(owned->Execute("quorvin-no-such-program"));
  ASSERT_TRUE(test::RunUntil([&] { return done; }));
}

}  // namespace
