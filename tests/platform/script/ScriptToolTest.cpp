/*
 * Runs the script tool as a child process on small script files and checks its exit code, standard
 * output and standard error. Scripts go into a temporary directory, and the tool gets the script's
 * path first, then an optional answer for Input. Exit code 0 means the script finished, 1 a
 * runtime error, 2 a script that does not compile or cannot be read.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

ToolRun RunTool(const QStringList& args) {
  QProcess p;
  p.start(QUORVIN_SCRIPT_TOOL, args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

class ScriptTool : public testing::Test {
 protected:
  // Binary mode keeps the "\r" and "\n" line ends exactly as the test spells them.
  QString Write(const char* name, const std::string& text) {
    QString path = dir_.filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(ScriptTool, PrintsAndAnswersInput) {
  QString file = Write("ok.usc", "Print \"one\"\rPrint Input(\"GetURL\") & \"!\"\r");
  ToolRun withAnswer = RunTool({file, "http://a/"});
  EXPECT_EQ(withAnswer.exitCode, 0);
  EXPECT_EQ(withAnswer.out, "one\nhttp://a/!\n");
  EXPECT_EQ(withAnswer.err, "");
  // With no answer on the command line, Input yields empty text.
  EXPECT_EQ(RunTool({file}).out, "one\n!\n");
}

TEST_F(ScriptTool, ReportsErrorsAndExitCodes) {
  ToolRun compile = RunTool({Write("bad.usc", "Print 1\nPrint nope\nDim\n")});
  EXPECT_EQ(compile.exitCode, 2);
  EXPECT_EQ(compile.out, "");
  EXPECT_EQ(compile.err,
            "line 2: error 4: unknown name \"nope\"\n"
            "line 3: error 1: expected a variable name, found the end of the line\n");

  ToolRun runtime = RunTool({Write("stop.usc", "Print \"kept\"\nPrint 1 \\ 0\n")});
  EXPECT_EQ(runtime.exitCode, 1);
  EXPECT_EQ(runtime.out, "kept\n");
  EXPECT_EQ(runtime.err, "line 2: runtime error: division by zero\n");

  // The directory exists, yet reading it as a script must fail like an absent file.
  for (const QString& unreadable : {dir_.filePath("absent.usc"), dir_.path()}) {
    ToolRun missing = RunTool({unreadable});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  }
}

}  // namespace
