#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test {

// A small file system for a test: the running test is started again in a child of its own
// user and mount namespace (unshare -rm), with a tmpfs of `size` ("3m") mounted at `folder`,
// which must exist. The child sees the folder in SmallDisk::Folder().
//
//   if (test::SmallDisk::Folder().empty()) return test::SmallDisk::RunAgain(folder, "3m");
//   ... the test itself, on test::SmallDisk::Folder() ...
class SmallDisk {
 public:
  static constexpr const char* kVariable = "QUORVIN_SMALL_DISK";

  // "" in the parent.
  static std::string Folder() {
    const char* folder = std::getenv(kVariable);
    return folder ? folder : "";
  }

  // Runs this test in the child and fails as it fails; skips where namespaces are refused.
  static void RunAgain(const std::string& folder, const std::string& size) {
    if (Spawn({"unshare", "-rm", "true"}, "") != 0)
      GTEST_SKIP() << "no user and mount namespace for a small file system";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const int status = Spawn({"unshare", "-rm", "sh", "-c",
                              "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 77; shift 2; "
                              "exec \"$@\"",
                              "sh", size, folder, self, filter},
                             folder);
    if (status == 77) GTEST_SKIP() << "no tmpfs in the mount namespace";
    EXPECT_EQ(status, 0) << "the test failed on the small file system";
  }

 private:
  // The exit status of the program, -1 when it could not run.
  static int Spawn(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Made before the fork: the child of a process with threads only execs.
    const std::string variable = std::string(kVariable) + "=" + folder;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    if (!folder.empty()) env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      ::execvpe(argv[0], argv.data(), env.data());
      ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

}  // namespace test
