#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>
#include <string>

#include "platform/core/Date.h"
#include "transfer/DirCreateClass.h"

namespace {

// The folder reached from `url` in `mode`, relative to the starting folder.
std::string Reached(int mode, const std::string& url, const std::string& script = "") {
  QTemporaryDir dir;
  const std::string root = dir.path().toStdString();
  DirCreateClass d;
  d.SaveFolder = pf::FolderItem(root);
  d.inURL = url;
  if (script.empty())
    d.Apply(mode);
  else
    d.MP_ScriptDirectory(script);
  const std::string path = d.SaveFolder.NativePath();
  EXPECT_TRUE(path.rfind(root, 0) == 0) << path;  // never outside
  EXPECT_TRUE(d.SaveFolder.Directory()) << path;
  return path.size() == root.size() ? "" : path.substr(root.size() + 1);
}

TEST(FolderLayout, ModesOverTheExampleUrls) {
  const pf::Date now;
  const std::string D = DirCreateClass::MP_zeroset(now.Year()) +
                        DirCreateClass::MP_zeroset(now.Month()) +
                        DirCreateClass::MP_zeroset(now.Day());
  const std::string A = "http://H:8080/a/b/c/f.ext", B = "http://H/f.ext", C = "http://H/a/b/";
  struct Case {
    int mode;
    std::string a, b, c;
  } cases[] = {
      {0, "", "", ""},
      {1, "H_8080/a/b/c", "H", "H/a/b"},
      {2, "c", "H", "b"},
      {3, "H_8080", "H", "H"},
      {4, "H_8080/c", "H/H", "H/b"},
      {5, D, D, D},
      {6, D + "/H_8080/a/b/c", D + "/H", D + "/H/a/b"},
      {7, D + "/c", D + "/H", D + "/b"},
      {8, D + "/H_8080", D + "/H", D + "/H"},
      {9, D + "/H_8080/c", D + "/H/H", D + "/H/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reached(c.mode, A), c.a) << c.mode;
    EXPECT_EQ(Reached(c.mode, B), c.b) << c.mode;
    EXPECT_EQ(Reached(c.mode, C), c.c) << c.mode;
  }
}

TEST(FolderLayout, OddUrlsAndHostileLevels) {
  EXPECT_EQ(Reached(1, "http://H"), "");
  EXPECT_EQ(Reached(4, "http://H"), "H/H");
  EXPECT_EQ(Reached(1, "http://H/a//b/c"), "H");  // only the text up to a second "//"
  EXPECT_EQ(Reached(2, "http://H/a/x.php?u=p/q"), "x.php?u=p");
  EXPECT_EQ(Reached(1, "http://H/../../etc/x"), "H/etc");  // ".." levels are skipped
  EXPECT_EQ(Reached(99, "http://H/a/f"), "");              // no script engine: no folder
}

// A level that is a symbolic link, to a folder outside or to nothing, is never entered: the
// layout ends at the level reached.
TEST(FolderLayout, LinkedLevelsAreNotEntered) {
  QTemporaryDir dir;
  const pf::FolderItem root(dir.path().toStdString() + "/dl");
  const pf::FolderItem outside(dir.path().toStdString() + "/outside");
  ASSERT_TRUE(root.CreateAsFolder() && outside.CreateAsFolder() &&
              root.Child("H").CreateAsFolder());
  ASSERT_EQ(symlink(outside.NativePath().c_str(), root.Child("H").Child("a").NativePath().c_str()),
            0);
  ASSERT_EQ(
      symlink(outside.Child("gone").NativePath().c_str(), root.Child("G").NativePath().c_str()), 0);
  struct Case {
    int mode;
    std::string url, reached;
  } cases[] = {{1, "http://H/a/b/f", "/H"}, {3, "http://G/f", ""}, {4, "http://G/x/f", ""}};
  for (const Case& c : cases) {
    DirCreateClass d;
    d.SaveFolder = root;
    d.inURL = c.url;
    d.Apply(c.mode);
    EXPECT_EQ(d.SaveFolder.NativePath(), root.NativePath() + c.reached) << c.url;
  }
  EXPECT_EQ(outside.Count(), 0);
}

TEST(FolderLayout, ScriptResults) {
  EXPECT_EQ(Reached(10, "", "x/y/"), "x/y");
  EXPECT_EQ(Reached(10, "", "x/y"), "x");
  EXPECT_EQ(Reached(10, "", "noslash"), "");
  EXPECT_EQ(Reached(10, "", "c:d/../e/"), "c_d/e");
}

}  // namespace
