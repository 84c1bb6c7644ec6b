// The curl shell end to end through the real curl against loopback servers, and through a
// stand-in curl that writes down what it was given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/CRC32.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/StandInCurl.h"
#include "transfer/PartialMark.h"
#include "transfer/curlShell.h"

namespace {

constexpr std::size_t kSize = 300 * 1024;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A shell whose events are written down.
struct CurlRun {
  curlShell s;
  QTemporaryDir dir;
  pf::FolderItem folder{dir.path().toStdString()};
  std::vector<std::string> events;
  bool ended = false;
  bool verified = false;
  double size = 0;
  int progress = 0;
  CurlRun() {
    s.MP_Initialize();
    s.DownloadStart = [this](curlShell&, const std::string& n, const pf::FolderItem&) {
      events.push_back("Start " + n);
    };
    s.DownloadProcess = [this](curlShell&, int, const std::string&, const std::string&,
                               const std::string&, const std::string&) { ++progress; };
    s.DownloadError = [this](curlShell&, int code, const std::string& n, const std::string&,
                             const std::string& reason) {
      events.push_back("Error " + std::to_string(code) + " " + n +
                       (reason.empty() ? "" : " " + reason));
      ended = true;
    };
    s.Completed = [this](curlShell& sh, const std::string&, bool v, double sz,
                         const pf::FolderItem&) {
      events.push_back("Completed " + sh.FileName);
      verified = v;
      size = sz;
      ended = true;
    };
  }
  bool Go(const std::string& url, int ms = 15000) {
    s.MP_DownloadStart(url, folder, "", 0, "");
    return test::RunUntil([this] { return ended; }, ms);
  }
  std::string File(const std::string& name) const {
    return ReadFile(folder.Child(name).NativePath());
  }
};

class CurlShellNginx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::NginxFixture::Available()) return;
    test::NginxFixture::Options o;
    o.extraServerConfig =
        "location = /moved { return 302 /data.bin; }\n"
        "location = /away { return 301 /moved; }\n"
        "location = /loop { return 302 /loop; }\n";
    nginx_ = new test::NginxFixture(o);
    test::WriteRandomFile(nginx_->DocRoot() + "/data.bin", kSize);
    ::mkdir((nginx_->DocRoot() + "/auth").c_str(), 0755);
    test::WriteRandomFile(nginx_->DocRoot() + "/auth/x.bin", kSize);
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
  }
  void SetUp() override {
    if (!nginx_ || !nginx_->Ok()) GTEST_SKIP() << "nginx not available";
  }
  static test::NginxFixture* nginx_;
};
test::NginxFixture* CurlShellNginx::nginx_ = nullptr;

TEST_F(CurlShellNginx, AWholeFileArrivesByteForByte) {
  CurlRun r;
  ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
  EXPECT_EQ(r.events, (std::vector<std::string>{"Start data.bin", "Completed data.bin"}));
  EXPECT_EQ(r.size, kSize);
  EXPECT_FALSE(r.verified);
  EXPECT_EQ(r.File("data.bin"), test::RandomBytes(kSize));
  // The probe ran first, then the download, both in the download folder.
  EXPECT_NE(r.s.LastCommand().input.find("url = \"" + nginx_->Url("/data.bin") + "\"\n"),
            std::string::npos);
}

TEST_F(CurlShellNginx, RedirectsAreFollowedOneHopPerProbeAndCapped) {
  {
    CurlRun r;
    ASSERT_TRUE(r.Go(nginx_->Url("/away")));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Start data.bin", "Completed data.bin"}));
    EXPECT_EQ(r.File("data.bin"), test::RandomBytes(kSize));
  }
  {
    CurlRun r;
    ASSERT_TRUE(r.Go(nginx_->Url("/loop")));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 16 loop"}));
  }
  {
    CurlRun r;
    r.s.RedirectKinsi = 1;
    ASSERT_TRUE(r.Go(nginx_->Url("/moved")));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 13 moved"}));
  }
}

TEST_F(CurlShellNginx, ErrorsOfTheProbe) {
  {
    CurlRun r;
    ASSERT_TRUE(r.Go(nginx_->Url("/none.bin")));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 9 none.bin 404 Not Found"}));
  }
  {
    CurlRun r;
    r.s.DownloadRestriction = kSize;  // a size at the limit is refused
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 12 data.bin"}));
  }
  {
    CurlRun r;
    r.s.DownloadRestriction = kSize - 1;
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.events.back(), "Completed data.bin");
  }
}

TEST_F(CurlShellNginx, FiveSegmentsJoinByteIdentical) {
  const double a = kSize / 5;
  std::vector<std::unique_ptr<CurlRun>> runs;
  QTemporaryDir dir;
  for (int k = 0; k < 5; ++k) {
    auto r = std::make_unique<CurlRun>();
    r->folder = pf::FolderItem(dir.path().toStdString());
    r->s.ID = k;
    r->s.BunkatuCheck = true;
    r->s.FileName = "segment" + std::to_string(k);
    r->s.SaveFileName = "data.bin";
    r->s.StartFileSize = a * k;
    r->s.SegmentSize = k == 0 ? a - 1 : a;
    r->s.FinalSegmentCheck = k == 4;
    r->s.MP_DownloadStart(nginx_->Url("/data.bin"), r->folder, "", 0, "");
    runs.push_back(std::move(r));
  }
  ASSERT_TRUE(test::RunUntil(
      [&] {
        for (auto& r : runs)
          if (!r->ended) return false;
        return true;
      },
      20000));
  std::string joined;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(runs[k]->events.back(), "Completed segment" + std::to_string(k));
    joined += ReadFile(dir.path().toStdString() + "/~data.bin/segment" + std::to_string(k));
  }
  EXPECT_EQ(joined, test::RandomBytes(kSize));
}

TEST_F(CurlShellNginx, HashChecksAndSameNamePolicies) {
  const std::string crc = pf::CRC32Text(pf::CRC32(test::RandomBytes(kSize)));
  {
    CurlRun r;
    r.s.CRCHash = crc;
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.events.back(), "Completed data.bin");
    EXPECT_TRUE(r.verified);
    EXPECT_EQ(r.size, kSize);
  }
  {
    CurlRun r;
    r.s.CRCHash = "00000000";
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.events.back(), "Error 15 data.bin");
    EXPECT_FALSE(r.folder.Child("data.bin").Exists());
  }
  {
    CurlRun r;
    r.s.CRCHash = "123";  // no kind has this length: kept, not verified
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.events.back(), "Completed data.bin");
    EXPECT_FALSE(r.verified);
  }
  for (int policy : {1, 3}) {
    CurlRun r;
    std::ofstream(r.folder.Child("data.bin").NativePath()) << "old";
    r.s.SameFileName = policy;
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.File("data.bin"), "old");
    if (policy == 1) {
      EXPECT_EQ(r.events, (std::vector<std::string>{"Error 6 data.bin"}));
    }
    if (policy == 3) {
      EXPECT_EQ(r.events.back(), "Completed data1.bin");
      EXPECT_EQ(r.File("data1.bin"), test::RandomBytes(kSize));
    }
  }
  {
    // A link where the file goes is never written through: the file goes beside it.
    CurlRun r;
    QTemporaryDir elsewhere;
    const std::string victim = elsewhere.path().toStdString() + "/victim";
    std::ofstream(victim) << "keep";
    ASSERT_EQ(::symlink(victim.c_str(), r.folder.Child("data.bin").NativePath().c_str()), 0);
    r.s.SameFileName = 0;
    ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
    EXPECT_EQ(r.events.back(), "Completed data1.bin");
    EXPECT_EQ(r.File("data1.bin"), test::RandomBytes(kSize));
    EXPECT_EQ(ReadFile(victim), "keep");
  }
}

TEST(CurlShell, ServersThatDoNotAnswerWell) {
  {
    test::ScriptedHttpServer server;
    const int port = server.Port();
    CurlRun r;
    test::ScriptedHttpServer* gone = new test::ScriptedHttpServer;
    const int closed = gone->Port();
    delete gone;  // nothing listens there now
    ASSERT_TRUE(r.Go("http://127.0.0.1:" + std::to_string(closed) + "/f.bin"));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 17 f.bin 接続できません"}));
    (void)port;
  }
  {
    // Accepts and never answers: a stall of the time-out's length is a time-out.
    test::ScriptedHttpServer server;
    test::Reply silence;
    silence.wait = test::Reply::Wait::Nothing;
    test::Script script;
    script.replies = {silence};
    script.end = test::End::KeepOpen;
    server.SetFallback(script);
    CurlRun r;
    r.s.SetTimeOut(1);
    ASSERT_TRUE(r.Go(server.Url("/stall.bin"), 10000));
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 11 stall.bin"}));
  }
  {
    // A body that ends early is never a finished download.
    test::ScriptedHttpServer server;
    server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"));
    server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"));
    CurlRun r;
    ASSERT_TRUE(r.Go(server.Url("/short.bin")));
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back(), "Error 17 short.bin 接続が切れました");
  }
  {
    CurlRun r;
    curlShell::Program() = "/nonexistent/curl";
    ASSERT_TRUE(r.Go("http://127.0.0.1:1/f.bin"));
    curlShell::Program() = "curl";
    EXPECT_EQ(r.events, (std::vector<std::string>{"Error 17 f.bin curlを起動できません"}));
  }
}

TEST(CurlShell, BasicAuthorizationAfterA401) {
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"));
  server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody"));
  CurlRun r;
  r.s.AuthorizationID = "me";
  r.s.AuthorizationPass = "p\"w";
  ASSERT_TRUE(r.Go(server.Url("/a.bin")));
  EXPECT_EQ(r.events, (std::vector<std::string>{"Start a.bin", "Completed a.bin"}));
  EXPECT_EQ(r.File("a.bin"), "body");
  EXPECT_EQ(server.Request(0).find("Authorization"), std::string::npos);
  EXPECT_NE(server.Request(1).find("Authorization: Basic bWU6cCJ3"), std::string::npos);

  CurlRun none;
  test::ScriptedHttpServer other;
  other.Add(test::Script::Answer("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"));
  ASSERT_TRUE(none.Go(other.Url("/a.bin")));
  EXPECT_EQ(none.events, (std::vector<std::string>{"Error 14 a.bin"}));
}

TEST(CurlShell, RedirectToAnotherOriginDropsCredentialsAndCookies) {
  test::ScriptedHttpServer target;
  target.SetFallback(test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
  test::ScriptedHttpServer first;
  first.Add(test::Script::Answer("HTTP/1.1 302 Found\r\nLocation: " + target.Url("/t.bin") +
                                 "\r\nContent-Length: 0\r\n\r\n"));
  CurlRun r;
  r.s.RedirectKinsi = 0;
  r.s.SetCookie = {"sid=1"};
  ASSERT_TRUE(r.Go("http://me:pw@127.0.0.1:" + std::to_string(first.Port()) + "/f.bin"));
  ASSERT_TRUE(target.WaitForRequest(0));
  EXPECT_EQ(r.events.back(), "Error 9 t.bin 404 Not Found");
  EXPECT_NE(first.Request(0).find("Authorization: Basic"), std::string::npos);
  EXPECT_NE(first.Request(0).find("Cookie: sid=1"), std::string::npos);
  for (int c = 0; c < target.Connections(); ++c) {
    EXPECT_EQ(target.Request(c).find("Authorization"), std::string::npos);
    EXPECT_EQ(target.Request(c).find("sid=1"), std::string::npos);
  }
}

// A stand-in curl on the PATH writes its arguments, its standard input and its folder down.
TEST(CurlShell, TheStandInCurlSeesOneArgumentPerValueAndTheSecretsOnItsInput) {
  QTemporaryDir bin;
  const std::string record = bin.path().toStdString();
  test::WriteStandInCurl(record, "pwd > \"$d/pwd\"\nprintf 'HTTP/1.1 404 Not Found\\r\\n\\r\\n'");
  CurlRun r;
  r.s.SetEnvironmentVariable("PATH", record + ":" + std::string(std::getenv("PATH")));
  r.s.UserAgent = "$(id) `id`; \"'";
  r.s.SetCookie = {"a=\"1\"", "nofile"};
  ASSERT_TRUE(r.Go("http://us%3Aer:s3cr\"et@127.0.0.1:9/d/x.bin"));
  EXPECT_EQ(r.events, (std::vector<std::string>{"Error 9 x.bin 404 Not Found"}));
  const std::string args = ReadFile(record + "/args");
  EXPECT_EQ(args,
            "-q\n-I\n-s\n--proto\n=http,https,ftp,ftps\n-w\ncurl-ssl-verify "
            "%{ssl_verify_result}\n\n-K\n-\n");
  EXPECT_EQ(ReadFile(record + "/stdin"),
            "user-agent = \"$(id) `id`; \\\"'\"\nheader = \"Accept-Language: ja,en-us\"\n"
            // Decoded: curl joins name and password with ":" as Basic does.
            "cookie = \"a=\\\"1\\\"; \"\nuser = \"us:er:s3cr\\\"et\"\n"
            "url = \"http://127.0.0.1:9/d/x.bin\"\n");
  EXPECT_EQ(ReadFile(record + "/pwd"), r.folder.NativePath() + "\n");
}

}  // namespace

namespace {

TEST_F(CurlShellNginx, FolderLayoutAndTheServersDate) {
  CurlRun r;
  r.s.DirectorySave = 3;  // the host, with its port
  r.s.ModifiedDateCheck = true;
  const pf::FolderItem source(nginx_->DocRoot() + "/data.bin");
  const pf::Date when(2001, 2, 3, 4, 5, 6);
  ASSERT_TRUE(source.SetModificationDate(when));
  ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
  EXPECT_EQ(r.events.back(), "Completed data.bin");
  const pf::FolderItem made = r.folder.Child("127.0.0.1_" + std::to_string(nginx_->Port()));
  const pf::FolderItem file = made.Child("data.bin");
  EXPECT_EQ(ReadFile(file.NativePath()), test::RandomBytes(kSize));
  ASSERT_TRUE(file.ModificationDate());
  EXPECT_EQ(file.ModificationDate()->UnixSeconds(), when.UnixSeconds());
}

TEST(CurlShell, APostBodyGoesWithoutAProbeAndAResetStopsEverything) {
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
  CurlRun r;
  r.s.FormSendText = "@/etc/passwd&b=2";
  ASSERT_TRUE(r.Go(server.Url("/form.cgi?x=1")));
  EXPECT_EQ(r.events.back(), "Completed form.cgi?x=1");  // no guess unless switched on
  ASSERT_EQ(server.Connections(), 1);
  EXPECT_EQ(server.Request(0).rfind("POST /form.cgi?x=1 ", 0), 0u);
  EXPECT_NE(server.Request(0).find("\r\n\r\n@/etc/passwd&b=2"), std::string::npos);

  // A reset while curl waits for a silent server: no event follows, nothing runs on.
  test::ScriptedHttpServer silent;
  test::Reply none;
  none.wait = test::Reply::Wait::Nothing;
  test::Script script;
  script.replies = {none};
  script.end = test::End::KeepOpen;
  silent.SetFallback(script);
  CurlRun stopped;
  stopped.s.MP_DownloadStart(silent.Url("/x.bin"), stopped.folder, "", 0, "");
  ASSERT_TRUE(silent.WaitForConnections(1));
  stopped.s.MP_Initialize();
  test::RunFor(300);
  EXPECT_TRUE(stopped.events.empty());
  EXPECT_FALSE(stopped.s.IsRunning());
}

}  // namespace

namespace {

// A reset while the finished file is being hashed: the late answer reaches nobody, and the
// shell's next run hears only its own events.
TEST_F(CurlShellNginx, AnAnswerOfTheVerifierAfterAResetIsDropped) {
  test::WriteRandomFile(nginx_->DocRoot() + "/hashed.bin", 24 << 20, 7);
  CurlRun r;
  r.s.CRCHash = "00000000";
  r.s.MP_DownloadStart(nginx_->Url("/hashed.bin"), r.folder, "", 0, "");
  ASSERT_TRUE(test::RunUntil([&] { return r.s.CRCHashFileCheck != nullptr || r.ended; }, 20000));
  ASSERT_FALSE(r.ended);
  r.s.MP_Initialize();
  test::RunFor(500);
  EXPECT_EQ(r.events, (std::vector<std::string>{"Start hashed.bin"}));
  EXPECT_TRUE(r.folder.Child("hashed.bin").Exists());  // the stale mismatch deleted nothing
  ASSERT_TRUE(r.Go(nginx_->Url("/data.bin")));
  EXPECT_EQ(r.events.back(), "Completed data.bin");
}

}  // namespace

namespace {

// The file of 100 bytes a resume continues; 40 of them are already here.
const std::string kWhole = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}();
constexpr std::size_t kPart = 40;

std::string Partial(int64_t from, int64_t last, int64_t total, const std::string& body) {
  return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
         std::to_string(last) + "/" + std::to_string(total) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string WholeAnswer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The probe learns the size; a GET with a Range gets `ranged`, one without the whole file.
void Serve(test::ScriptedHttpServer& server, const test::Script& ranged, int64_t size = 100) {
  server.SetResponder([ranged, size](const std::string& head) {
    if (head.rfind("HEAD ", 0) == 0)
      return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                                  "\r\n\r\n");
    if (head.find("Range:") == std::string::npos) return test::Script::Answer(WholeAnswer(kWhole));
    return ranged;
  });
}

// An answer that sends its head and `sent` bytes of its body, then nothing while curl waits.
test::Script Stalled(const std::string& answer, std::size_t sent) {
  test::Script s;
  s.replies = {test::Reply::Of(answer.substr(0, answer.find("\r\n\r\n") + 4 + sent))};
  s.end = test::End::KeepOpen;
  return s;
}

// The partial file an earlier run of `url` left.
struct ResumeRun : CurlRun {
  explicit ResumeRun(const std::string& url) {
    std::ofstream(folder.Child("f.bin").NativePath(), std::ios::binary) << kWhole.substr(0, kPart);
    transfer::PartialMark::Set(folder.Child("f.bin"), url);
  }
};

TEST(CurlShellResume, TheAnswerToAResumeIsAppendedOnlyWhenItIsTheRest) {
  const std::string kept = kWhole.substr(0, kPart);
  const struct {
    const char* name;
    std::string answer;
    std::string event;  // the last event
    std::string file;   // the file afterwards
  } cases[] = {
      {"the rest", Partial(40, 99, 100, kWhole.substr(kPart)), "Completed f.bin", kWhole},
      {"another total", Partial(40, 149, 150, std::string(110, 'x')),
       "Error 5 f.bin 不正な応答 (206)", kept},
      {"another start", Partial(30, 99, 100, kWhole.substr(30)), "Error 5 f.bin 不正な応答 (206)",
       kept},
      {"an end short of the total", Partial(40, 59, 100, kWhole.substr(kPart, 20)),
       "Error 5 f.bin 不正な応答 (206)", kept},
      // The range ignored: the file is fetched again from its start.
      {"the whole file", WholeAnswer(kWhole), "Completed f.bin", kWhole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedHttpServer server;
    Serve(server, test::Script::Answer(c.answer));
    ResumeRun r(server.Url("/f.bin"));
    ASSERT_TRUE(r.Go(server.Url("/f.bin")));
    EXPECT_EQ(r.events.back(), c.event);
    EXPECT_EQ(r.File("f.bin"), c.file);
    EXPECT_NE(server.Request(1).find("Range: bytes=40-"), std::string::npos);
  }
}

// curl appends while it downloads: a wrong answer is caught while it still comes, and a reset
// before it was judged leaves the partial file as it was.
TEST(CurlShellResume, AWrongAnswerStillArrivingIsCutOffAndTheFileRestored) {
  const std::string kept = kWhole.substr(0, kPart);
  {
    test::ScriptedHttpServer server;
    Serve(server, Stalled(Partial(40, 149, 150, std::string(110, 'x')), 10));
    ResumeRun r(server.Url("/f.bin"));
    ASSERT_TRUE(r.Go(server.Url("/f.bin"), 5000));
    EXPECT_EQ(r.events.back(), "Error 5 f.bin 不正な応答 (206)");
    EXPECT_EQ(r.File("f.bin"), kept);
  }
  // Enough of a body that curl writes some of it out before the first look at its head.
  constexpr int64_t kBig = 4 << 20;
  for (const bool fits : {false, true}) {
    SCOPED_TRACE(fits ? "the rest" : "another total");
    const int64_t total = fits ? kBig : kBig + 1;
    test::ScriptedHttpServer server;
    Serve(server, Stalled(Partial(40, total - 1, total, std::string(total - 40, 'y')), 1 << 20),
          kBig);
    ResumeRun r(server.Url("/f.bin"));
    r.s.MP_DownloadStart(server.Url("/f.bin"), r.folder, "", 0, "");
    const pf::FolderItem file = r.folder.Child("f.bin");
    ASSERT_TRUE(test::RunUntil([&] { return file.Length() > int64_t{kPart} || r.ended; }));
    r.s.MP_Initialize();
    EXPECT_EQ(r.events.back(), "Start f.bin") << "no event after the reset";
    const std::string now = r.File("f.bin");
    if (fits) {
      // What curl wrote of the rest stays.
      EXPECT_GT(now.size(), kPart);
      EXPECT_EQ(now, kept + std::string(now.size() - kPart, 'y'));
    } else {
      EXPECT_EQ(now, kept);
    }
  }
}

TEST(CurlShellResume, ASegmentTakesOnlyItsOwnRange) {
  const struct {
    const char* name;
    int id;
    std::string answer;
    std::string event;
    std::string file;  // "" when no segment file is left
  } cases[] = {
      {"its range", 2, Partial(40, 59, 100, kWhole.substr(40, 20)), "Completed segment2",
       kWhole.substr(40, 20)},
      {"another start", 2, Partial(0, 19, 100, kWhole.substr(0, 20)),
       "Error 5 segment2 不正な応答 (206)", ""},
      {"another total", 2, Partial(40, 59, 150, std::string(20, 'x')),
       "Error 5 segment2 不正な応答 (206)", ""},
      {"the whole file", 2, WholeAnswer(kWhole), "Error 5 segment2 不正な応答 (200)", ""},
      // The first segment's range is the whole file's front.
      {"the whole file to the first", 0, WholeAnswer(kWhole), "Completed segment0",
       kWhole.substr(0, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedHttpServer server;
    Serve(server, test::Script::Answer(c.answer));
    CurlRun r;
    r.s.ID = c.id;
    r.s.BunkatuCheck = true;
    r.s.FileName = "segment" + std::to_string(c.id);
    r.s.SaveFileName = "f.bin";
    r.s.StartFileSize = c.id == 0 ? 0 : 40;
    r.s.SegmentSize = c.id == 0 ? 19 : 20;
    ASSERT_TRUE(r.Go(server.Url("/f.bin")));
    EXPECT_EQ(r.events.back(), c.event);
    const pf::FolderItem file = r.folder.Child("~f.bin").Child("segment" + std::to_string(c.id));
    EXPECT_EQ(ReadFile(file.NativePath()), c.file);
    if (c.file.empty()) {
      // Its next start turned away before any answer tells nothing of a version.
      std::string refused;
      {
        test::ScriptedHttpServer gone;
        refused = gone.Url("/f.bin");
      }
      r.ended = false;
      ASSERT_TRUE(r.Go(refused));
      EXPECT_EQ(r.s.Answered, transfer::FileVersion::Judgement::Same) << r.events.back();
    }
  }
}

}  // namespace

namespace {

// A form sent with cookies, answered with a redirect: curl does not follow it (it would hand
// the cookies to any host), so the shell does, and the redirect's page is never the file.
TEST(CurlShellEnd, AFormsRedirectIsFollowedAndItsPageNeverKept) {
  const std::string body = "the file's bytes";
  test::ScriptedHttpServer target;
  target.SetResponder([body](const std::string& head) {
    return test::Script::Answer(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        (head.rfind("HEAD ", 0) == 0 ? "" : body));
  });
  for (const bool sameOrigin : {true, false}) {
    SCOPED_TRACE(sameOrigin ? "same origin" : "another origin");
    test::ScriptedHttpServer first;
    const std::string location = sameOrigin ? "/got/file.bin" : target.Url("/got/file.bin");
    first.SetResponder([&](const std::string& head) {
      if (head.rfind("POST ", 0) == 0)
        return test::Script::Answer("HTTP/1.1 302 Found\r\nLocation: " + location +
                                    "\r\nContent-Length: 9\r\n\r\nredirect!");
      return test::Script::Answer(
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
          (head.rfind("HEAD ", 0) == 0 ? "" : body));
    });
    CurlRun r;
    r.s.FormSendText = "user=u&pass=p";
    r.s.SetCookie = {"sid=1"};
    ASSERT_TRUE(r.Go("http://me:pw@127.0.0.1:" + std::to_string(first.Port()) + "/form.cgi"));
    EXPECT_EQ(r.events.back(), "Completed file.bin");
    EXPECT_EQ(r.File("file.bin"), body);
    EXPECT_FALSE(r.folder.Child("form.cgi").Exists());
    EXPECT_NE(first.Request(0).find("Cookie: sid=1"), std::string::npos);
    // The redirect of a form is fetched with GET; another origin gets no cookie, no password.
    const test::ScriptedHttpServer& second = sameOrigin ? first : target;
    const int from = sameOrigin ? 1 : 0;
    ASSERT_GT(second.Connections(), from);
    for (int c = from; c < second.Connections(); ++c) {
      EXPECT_EQ(second.Request(c).find("POST"), std::string::npos);
      EXPECT_EQ(second.Request(c).find("sid=1") == std::string::npos, !sameOrigin);
      EXPECT_EQ(second.Request(c).find("Authorization") == std::string::npos, !sameOrigin);
    }
  }
  // Refused redirects: an error, and no page left as the file.
  test::ScriptedHttpServer refusing;
  refusing.SetFallback(test::Script::Answer(
      "HTTP/1.1 303 See Other\r\nLocation: /x.bin\r\nContent-Length: 9\r\n\r\nredirect!"));
  CurlRun r;
  r.s.FormSendText = "a=1";
  r.s.RedirectKinsi = 1;
  ASSERT_TRUE(r.Go(refusing.Url("/form.cgi")));
  EXPECT_EQ(r.events.back(), "Error 13 form.cgi");
  EXPECT_FALSE(r.folder.Child("form.cgi").Exists());
}

// The status the download ended with is judged as the sockets judge it: a complete file asked
// for again is "the same file", another failure carries its status text.
TEST(CurlShellEnd, TheFinalStatusIsReportedAsTheSocketsReportIt) {
  const struct {
    const char* name;
    std::string answer;
    std::string event;
  } cases[] = {
      {"complete", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */5\r\n",
       "Error 6 f.bin 416 Requested Range Not Satisfiable"},
      {"gone", "HTTP/1.1 410 Gone\r\n", "Error 5 f.bin 410 Gone"},
      {"forbidden", "HTTP/1.1 403 Forbidden\r\n", "Error 8 f.bin 403 Forbidden"},
      {"unauthorized", "HTTP/1.1 401 Unauthorized\r\n", "Error 14 f.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedHttpServer server;
    const std::string answer = c.answer;
    server.SetResponder([answer](const std::string& head) {
      if (head.rfind("HEAD ", 0) == 0)
        return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
      return test::Script::Answer(answer + "Content-Length: 4\r\n\r\nnope");
    });
    CurlRun r;
    std::ofstream(r.folder.Child("f.bin").NativePath(), std::ios::binary) << "whole";
    transfer::PartialMark::Set(r.folder.Child("f.bin"), server.Url("/f.bin"));
    r.s.SameFileName = 0;  // resume
    ASSERT_TRUE(r.Go(server.Url("/f.bin")));
    EXPECT_EQ(r.events.back(), c.event);
    EXPECT_EQ(r.File("f.bin"), "whole");
  }
  // A form that is asked for credentials gets them with the same request.
  test::ScriptedHttpServer server;
  server.SetResponder([](const std::string& head) {
    if (head.find("Authorization: Basic") == std::string::npos)
      return test::Script::Answer("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
    return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
  });
  CurlRun r;
  r.s.FormSendText = "a=1";
  r.s.AuthorizationID = "me";
  r.s.AuthorizationPass = "pw";
  ASSERT_TRUE(r.Go(server.Url("/a.cgi")));
  EXPECT_EQ(r.events.back(), "Completed a.cgi");
  EXPECT_EQ(r.File("a.cgi"), "body");
  EXPECT_EQ(server.Connections(), 2);
}

}  // namespace
