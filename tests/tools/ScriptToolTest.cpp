/*
 * Runs the quorvin-script command-line tool as a separate process and checks its exit code,
 * standard output and standard error against exact text. The tests write scripts into a temporary
 * folder through the fixture, pass their paths to the tool and compare what comes back. Exit code
 * 0 stands for a clean run, 1 for a script that fails while running, and 2 for a script or command
 * line that is refused. The examples in docs/scripting.md are run too, so the guide and the tool
 * have to change together.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Closing the write channel gives the tool end of file on standard input, without which a script
// read from "-" would never be complete. No event loop is needed: waitForFinished itself moves the
// buffered input and output.
ToolRun RunTool(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(QUORVIN_SCRIPT_TOOL, args);
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput().toStdString(),
          p.readAllStandardError().toStdString()};
}

// gtest builds a new fixture for each test, so every test has its own folder, removed with it.
class ScriptTool : public testing::Test {
 protected:
  QString Write(const char* name, const std::string& text) {
    QString path = dir_.filePath(name);
    // Binary mode keeps "\r" line ends and non-ASCII bytes exactly as given. The temporary stream
    // closes at the end of the statement, so the file is complete before the tool opens it.
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(ScriptTool, PrintsAndAnswersInput) {
  // Lines end in a bare "\r" here, while other tests use "\n"; the tool has to take both. The
  // argument after the file answers Input, and with none the answer is empty, which leaves just
  // "!".
  QString file = Write("ok.usc", "Print \"one\"\rPrint Input(\"GetURL\") & \"!\"\r");
  ToolRun withAnswer = RunTool({file, "http://a/"});
  EXPECT_EQ(withAnswer.exitCode, 0);
  EXPECT_EQ(withAnswer.out, "one\nhttp://a/!\n");
  EXPECT_EQ(withAnswer.err, "");
  EXPECT_EQ(RunTool({file}).out, "one\n!\n");
}

TEST_F(ScriptTool, ReportsErrorsAndExitCodes) {
  ToolRun compile = RunTool({Write("bad.usc", "Print 1\nPrint nope\nDim\n")});
  EXPECT_EQ(compile.exitCode, 2);
  EXPECT_EQ(compile.out, "");
  EXPECT_EQ(compile.err,
            "line 2: error 4: unknown name \"nope\"\n"
            "line 3: error 1: expected a variable name, found the end of the line\n");

  // A runtime error, by contrast, keeps what was printed before it.
  ToolRun runtime = RunTool({Write("stop.usc", "Print \"kept\"\nPrint 1 \\ 0\n")});
  EXPECT_EQ(runtime.exitCode, 1);
  EXPECT_EQ(runtime.out, "kept\n");
  EXPECT_EQ(runtime.err, "line 2: runtime error: division by zero\n");

  for (const QString& unreadable : {dir_.filePath("absent.usc"), dir_.path()}) {
    ToolRun missing = RunTool({unreadable});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  }
}

// The blocks of the script guide, in their order.
std::vector<std::string> GuideExamples() {
  const char* root = std::getenv("QUORVIN_SOURCE_DIR");
  // When the guide can't be opened the text stays empty and no blocks are returned; callers assert
  // on that, or their loops would pass without testing anything.
  std::ifstream in(std::string(root ? root : ".") + "/docs/scripting.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  std::vector<std::string> blocks;
  const std::string open = "```basic\n", close = "```";
  for (size_t at = doc.find(open); at != std::string::npos; at = doc.find(open, at)) {
    at += open.size();
    const size_t end = doc.find(close, at);
    // A block that is never closed is dropped.
    if (end == std::string::npos) break;
    blocks.push_back(doc.substr(at, end - at));
    at = end + close.size();
  }
  return blocks;
}

TEST_F(ScriptTool, EveryExampleOfTheGuideRuns) {
  const std::vector<std::string> examples = GuideExamples();
  ASSERT_GE(examples.size(), 5u);
  for (size_t i = 0; i < examples.size(); ++i) {
    SCOPED_TRACE(examples[i].substr(0, examples[i].find('\n')));
    QString file = Write(("example" + std::to_string(i) + ".usc").c_str(), examples[i]);
    QStringList args{file};
    // An example that mentions "S_" gets a page address: {file} becomes {--url, file}, and the
    // size of 2 then puts the address between them. Others keep the single argument.
    if (examples[i].find("S_") != std::string::npos) args.prepend("--url");
    if (args.size() == 2) args.insert(1, "http://example.com/gallery/1.html");
    ToolRun run = RunTool(args, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ScriptTool, TheGuidesTwoStageExampleTranslatesAGalleryPage) {
  std::string example;
  for (const std::string& e : GuideExamples())
    if (e.find("//-Split-") != std::string::npos) example = e;
  ASSERT_FALSE(example.empty());
  QString file = Write("gallery.usc", example);

  ToolRun first = RunTool({"--url", "http://example.com/gallery/1.html", file});
  EXPECT_EQ(first.exitCode, 0);
  // What the script printed comes before the "-- outputs" line, the S_ variables after it.
  EXPECT_EQ(first.out.substr(0, first.out.find("-- outputs")),
            "http://example.com/gallery/1.html\n");
  // The leading and trailing "\n" make each match a whole line.
  for (const char* line :
       {"\nS_ScriptCheck=True\n", "\nS_SourceGetCheck=True\n", "\nS_SplitNo=2\n"})
    EXPECT_NE(first.out.find(line), std::string::npos) << line;

  // The page in Shift_JIS, as the gallery would send it.
  QString page = Write("page.html", "<p>\x91\xe5</p><a id=\"large\" href=\"../img/big.jpg\">x</a>");
  // Stage 2 gets the page from a file and its address from S_SourceURL, against which
  // "../img/big.jpg" resolves to /img/big.jpg.
  ToolRun second = RunTool({"--stage", "2", "--source", page, "--set",
                            "S_SourceURL=http://example.com/gallery/1.html", file});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out.substr(0, second.out.find("-- outputs")),
            "http://example.com/img/big.jpg\n");
  EXPECT_NE(second.out.find("\nS_DownloadFileName=big.jpg\n"), std::string::npos);
}

TEST_F(ScriptTool, CommandLineMistakesAreRefusedWithTheUsage) {
  QString ok = Write("ok.usc", "Print Input(\"a\") & Input(\"b\")\rPrint 2\r");
  struct Case {
    QStringList args;
    int exitCode;
    const char* err;  // what standard error holds
  } cases[] = {
      {{"--help"}, 0, ""},
      {{"--bogus", ok}, 2, "unknown option --bogus"},
      {{"-v", ok}, 2, "unknown option -v"},
      {{"--stage", "0", ok}, 2, "--stage wants a number from 1 to 10"},
      {{"--stage", "11", ok}, 2, "--stage wants a number from 1 to 10"},
      {{"--stage", "x", ok}, 2, "--stage wants a number from 1 to 10"},
      {{"--stage", "3", ok}, 2, "the script has 1 stage(s), not 3"},
      {{"--set", "novalue", ok}, 2, "--set wants NAME=VALUE"},
      {{"--set", "S_Nothing=1", ok}, 2, "no S_ variable S_Nothing"},
      {{"--set", "S_SplitNo=x", ok}, 2, "S_SplitNo wants a number"},
      {{"--answer"}, 2, "--answer needs a value"},
      {{}, 2, "no script named"},
      {{ok, "a", "b"}, 2, "too many arguments"},
      {{dir_.filePath("absent.usc")}, 2, "No such file or directory"},
      {{dir_.path()}, 2, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // The usage text is required only for mistakes in the form of the command line. "--stage 11"
    // must show it; "--stage 3" on a script of one stage is well formed, so only its message is
    // checked.
    const bool badUsage = std::string(c.err).find("No such") == std::string::npos &&
                          std::string(c.err).find("directory") == std::string::npos &&
                          std::string(c.err).find("stage(s)") == std::string::npos &&
                          std::string(c.err).find("S_") == std::string::npos && c.exitCode == 2;
    if (badUsage) {
      EXPECT_NE(run.err.find("usage: quorvin-script"), std::string::npos);
    }
  }
  // rfind from position 0 matches only at the start, so help has to open standard output.
  EXPECT_EQ(RunTool({"--help"}).out.rfind("usage: quorvin-script", 0), 0u);
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(QString::fromStdString(version.out)
                  .contains(QRegularExpression("^quorvin-script [0-9]+\\.[0-9]+\\S*\n$")))
      << version.out;
  const ToolRun shortVersion = RunTool({"-V"});
  EXPECT_EQ(shortVersion.exitCode, 0);
  EXPECT_EQ(shortVersion.out, version.out);

  // Answers by prompt, standard input as the script, and a trace of the lines run.
  EXPECT_EQ(RunTool({"--answer", "a=1", "--answer", "b=2", ok}).out, "12\n2\n");
  // The named answer serves prompt "b", which leaves the positional "x" for "a".
  EXPECT_EQ(RunTool({"--answer", "b=2", ok, "x"}).out, "x2\n2\n");
  // The trace goes to standard error, so the script's own output is unchanged.
  ToolRun piped = RunTool({"--trace", "-"}, "Print 1\nPrint 2\n");
  EXPECT_EQ(piped.out, "1\n2\n");
  EXPECT_EQ(piped.err, "trace: line 1\ntrace: line 2\n");
}

}  // namespace
