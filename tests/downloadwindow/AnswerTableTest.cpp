// Answers as real servers send them, through every road: the window's sockets and curl, each
// over one connection and behind the probe that may split. Every road must end the same way:
// the same history line, the same bytes under the same names, nothing else in the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/SegmentPlan.h"
#include "platform/text/Base64.h"
#include "support/Deflated.h"
#include "support/FileBytes.h"
#include "support/FtpServer.h"
#include "support/RangedAnswer.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/PartialMark.h"

namespace {

using test::ReadAll;
using test::Reply;
using test::Script;
using test::WriteAll;

std::string Bytes(std::size_t n, int seed) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// Bytes as a test failure shows them: their length and a hash.
std::string Shown(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return std::to_string(bytes.size()) + " bytes #" + std::to_string(h % 1000000);
}

std::string Head(const std::string& status, const std::string& fields) {
  return "HTTP/1.1 " + status + "\r\n" + fields + "\r\n";
}

bool IsHead(const std::string& request) {
  return request.rfind("HEAD ", 0) == 0;
}

struct Road {
  bool curl;
  bool split;
  std::string Name() const {
    return std::string(curl ? "curl" : "sockets") + (split ? ", probed" : ", single");
  }
};

class AnswerTable : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(root_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = Folder();
    p.Retry = 0;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
  }
  void TearDown() override {
    window_ = nullptr;
    WindowFixture::TearDown();
  }

  // A fresh window for the road, with an empty folder and history.
  void Begin(const Road& road) {
    prefa& p = myglobal::Pref;
    p.bunkatuDL = road.split ? 1 : 0;
    p.BunkatsuMaeCheck = road.split ? 1 : 0;
    if (window_) window_->Close();
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(road.curl);
    QDir(QString::fromStdString(Folder())).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Folder())));
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    if (!logs.IsNil())
      QFile::remove(QString::fromStdString(logs.Child("backuplog.txt").NativePath()));
    myglobal::g_ErrorLog.clear();
  }

  // `login`: the item's own ID, password and option (Chr(2) apart), "" for none.
  bool Run(const std::string& url, const std::string& login = "", const std::string& cookie = "") {
    window_->MP_ReadDownloadList(url + "\r", "", false);
    if (!login.empty()) window_->p_ListInfo->Value(ItemStore::Key(window_->p_StageIndex, 9), login);
    if (!cookie.empty())
      window_->p_ListInfo->Value(ItemStore::Key(window_->p_StageIndex, 15), cookie);
    window_->PushButton1->Push();
    return QueueIdle(*window_, 30000);
  }

  std::string History() const {
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    return logs.IsNil() ? "" : ReadAll(logs.Child("backuplog.txt").NativePath());
  }

  // The folder's regular files and their bytes; a link shows as "-> its target".
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    const QDir dir(QString::fromStdString(Folder()));
    for (const QFileInfo& e :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      const std::string name = e.fileName().toStdString();
      if (e.isSymLink())
        out[name] = "-> " + e.symLinkTarget().toStdString();
      else if (e.isDir())
        out[name] = "folder";
      else
        out[name] = Shown(ReadAll(e.filePath().toStdString()));
    }
    return out;
  }

  std::string Root() const { return root_.path().toStdString(); }
  std::string Folder() const { return Root() + "/dl"; }

  QTemporaryDir root_;
  pf::Ref<DownloadWindow> window_;
};

const std::vector<Road> kRoads = {{false, false}, {true, false}, {false, true}, {true, true}};

TEST_F(AnswerTable, EveryRoadEndsAlike) {
  const std::string small = Bytes(3000, 1);
  const std::string large = Bytes(600000, 2);  // large enough to be split
  const std::string other = Bytes(1234, 3);
  const std::string basic = "Basic " + pf::EncodeBase64MBS("bob:p@ss w:rd");
  const std::string rawAt = "Basic " + pf::EncodeBase64MBS("bob:p@ss");
  test::FtpServer ftp("qtest", "pa ss:w0rd", "f.bin", small);
  const std::string ftpUrl = "ftp://qtest:pa%20ss%3Aw0rd@127.0.0.1:" + std::to_string(ftp.Port());
  // A file of 300 000 bytes, and its other version.
  const std::string file300k = Bytes(300000, 5);
  const std::string changed = Bytes(300000, 6);
  test::FtpServer ftp300k("qtest", "pa ss:w0rd", "f.bin", file300k);
  const std::string ftp300kUrl =
      "ftp://qtest:pa%20ss%3Aw0rd@127.0.0.1:" + std::to_string(ftp300k.Port());

  int port = 0;  // the server's, for a mark made before the run
  const test::ScriptedHttpServer* current = nullptr;  // the server of the row running
  struct Case {
    std::string name;
    std::string path;  // of the URL, with any user info before the host given apart
    std::string userInfo;
    test::ScriptedHttpServer::Responder answer;
    std::function<void()> prepare;  // the folder before the run
    int policy = 0;
    int retry = 0;
    std::string result;                        // the history line; "" for none
    std::map<std::string, std::string> files;  // the folder afterwards
    bool marked = false;                       // the file left is still the item's partial
    bool ftp = false;                          // the URL is the FTP server's
    std::string login = {};                    // the item's own login
    std::function<void()> check = {};          // more to look at afterwards
    std::string base = "";                     // else the URL's scheme and host, when not ours
    std::string cookie = "";                   // the item's own cookies (#15)
    bool translated = false;                   // URL translation on, at the item's start
  };
  const auto whole = [](const std::string& body) {
    return [body](const std::string& head) {
      return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
    };
  };
  const std::string packed = test::Deflated(small);
  const auto login = [](const std::string& expected, const std::string& body) {
    return [expected, body](const std::string& head) {
      if (head.find("\r\nAuthorization: " + expected + "\r\n") == std::string::npos)
        return Script::Answer(Head("401 Unauthorized",
                                   "WWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n"));
      return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
    };
  };
  // A 200 with the small body, naming its file.
  const auto named = [&](const std::string& disposition) {
    return [&, disposition](const std::string& head) {
      std::string answer =
          Head("200 OK", "Content-Length: 3000\r\nContent-Disposition: " + disposition + "\r\n");
      if (!IsHead(head)) answer += small;
      return Script::Answer(answer);
    };
  };
  // A redirect from `from` to `to`; any other path is the small file.
  const auto redirect = [&](const std::string& from, const std::string& to) {
    return [&, from, to](const std::string& head) {
      if (head.find(" " + from + " HTTP/") != std::string::npos)
        return Script::Answer(Head("302 Found", "Location: " + to + "\r\nContent-Length: 0\r\n"));
      return test::Ranged(head, small, [](int64_t) { return INT64_MAX; });
    };
  };
  // An FTP server that takes anonymous logins only: any other login is never answered.
  test::FtpServer anonymous("anonymous", "ftp@example.com", "f.bin", small);
  const std::string anonymousUrl = "ftp://127.0.0.1:" + std::to_string(anonymous.Port());
  const std::string itemLogin = std::string("bob\x02secret\x02") + "1";
  // Another origin a redirect leads to, with a file large enough to be split.
  test::ScriptedHttpServer elsewhere;
  elsewhere.SetResponder(whole(large));
  const auto unasked = [&] {
    for (int k = 0; k < elsewhere.Connections(); ++k)
      EXPECT_EQ(elsewhere.Request(k).find("Authorization:"), std::string::npos)
          << elsewhere.Request(k);
  };
  // An origin whose file (large enough to be split) wants the authorization list's login.
  const std::string listed = "Basic " + pf::EncodeBase64MBS("lid:lpw");
  test::ScriptedHttpServer guarded;
  guarded.SetResponder(login(listed, large));
  const auto listOn = [&] {
    myglobal::Pref.AuthorizationCheck = 1;
    myglobal::Pref.AuthorizationOption = 1;
    myglobal::Pref.AuthorizationList = {guarded.Url("/") + "\tlid\tlpw"};
  };
  // Another host (::1) the probe hands the item on to: the item's cookies stay home.
  test::ScriptedHttpServer otherHost(
      {.tls = false, .certFile = "", .keyFile = "", .address = "::1"});
  otherHost.SetResponder(whole(large));
  const std::string otherHostUrl = "http://[::1]:" + std::to_string(otherHost.Port()) + "/f.bin";
  const auto cookieStaysHome = [&] {
    ASSERT_GT(otherHost.Connections(), 0);
    for (int k = 0; k < otherHost.Connections(); ++k)
      EXPECT_EQ(otherHost.Request(k).find("sid=7"), std::string::npos) << otherHost.Request(k);
  };
  // The login of the URL on the same origin after a redirect, on every request of every road.
  const std::string escaped = "Basic " + pf::EncodeBase64MBS("bo b@x:p@ss");
  // The first answer of the body (one connection) or of the third range is cut short: the
  // retry carries the login too.
  std::atomic<int> cuts{0};
  const std::string thirdRange =
      "Range: bytes=" +
      std::to_string(SegmentPlan::Make(static_cast<int64_t>(large.size())).FirstByte(2)) + "-";
  const auto movedHere = [&](const std::string& head) {
    if (head.find(" /moved.bin HTTP/") != std::string::npos)
      return Script::Answer(
          Head("301 Moved Permanently", "Location: http://127.0.0.1:" + std::to_string(port) +
                                            "/f.bin\r\nContent-Length: 0\r\n"));
    const bool cut = !IsHead(head) && (head.find(thirdRange) != std::string::npos ||
                                       head.find("Range: ") == std::string::npos);
    if (cut && head.find("\r\nAuthorization: " + escaped + "\r\n") != std::string::npos &&
        cuts++ == 0)
      return test::Ranged(head, large, [](int64_t) { return 1000; });
    return login(escaped, large)(head);
  };
  const auto mode = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  // The item's own partial file as an earlier run left it: `bytes`, marked with `state`.
  const auto partial = [&](const std::string& bytes, transfer::PartialMark::State state = {},
                           const std::string& base = "") {
    return [&, bytes, state, base] {
      const std::string url = base.empty() ? "http://127.0.0.1:" + std::to_string(port) : base;
      ASSERT_TRUE(WriteAll(Folder() + "/f.bin", bytes));
      ASSERT_TRUE(
          transfer::PartialMark::Set(pf::FolderItem(Folder() + "/f.bin"), url + "/f.bin", state));
    };
  };
  // The file as a server that answers If-Range sends it: a range of another version than the
  // one named comes as the whole file; a range past the end is refused with the file's length.
  // `ignoresIfRange`: as a server that reads no If-Range, the range of whatever it has now.
  const auto validated = [](const std::string& body, const std::string& validator,
                            bool chunked = false, bool ignoresIfRange = false) {
    return [=](const std::string& head) {
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(body.size()));
      const std::size_t at = head.find("\r\nIf-Range: ");
      const bool other = !ignoresIfRange && at != std::string::npos &&
                         head.substr(at + 12, head.find("\r\n", at + 2) - at - 12) != validator;
      const std::string named = validator.starts_with("\"")
                                    ? "ETag: " + validator + "\r\n"
                                    : "Last-Modified: " + validator + "\r\n";
      if (from >= static_cast<int64_t>(body.size()) && !other)
        return Script::Answer(Head("416 Requested Range Not Satisfiable",
                                   named + "Content-Range: bytes */" + std::to_string(body.size()) +
                                       "\r\nContent-Length: 0\r\n"));
      if (from < 0 || other) {
        if (!chunked)
          return Script::Answer(
              Head("200 OK", named + "Content-Length: " + std::to_string(body.size()) + "\r\n") +
              (IsHead(head) ? "" : body));
        std::string answer = Head("200 OK", named + "Transfer-Encoding: chunked\r\n");
        if (IsHead(head)) return Script::Answer(answer);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", body.size());
        return Script::Answer(answer + size + body + "\r\n0\r\n\r\n");
      }
      Script answer = test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      answer.replies.front().writes.front().insert(
          answer.replies.front().writes.front().find("\r\n") + 2, named);
      return answer;
    };
  };
  // `body` under the ETag `tag` (none when ""), at most `limit` bytes of it before the
  // connection ends; `honoured`: a range of another version than If-Range names comes whole.
  const auto tagged = [](const std::string& head, const std::string& body, const std::string& tag,
                         int64_t limit = INT64_MAX, bool honoured = true) {
    const std::size_t at = head.find("\r\nIf-Range: ");
    const bool other = honoured && at != std::string::npos &&
                       head.substr(at + 12, head.find("\r\n", at + 2) - at - 12) != tag;
    Script answer =
        other ? Script::Answer(
                    Head("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                    (IsHead(head) ? "" : body))
              : test::Ranged(head, body, [limit](int64_t) { return limit; });
    if (!tag.empty())
      answer.replies.front().writes.front().insert(
          answer.replies.front().writes.front().find("\r\n") + 2, "ETag: " + tag + "\r\n");
    return answer;
  };
  // The first transfer of more than 100 000 bytes (after the probe's, on a road that probes)
  // is cut after 50 000 of them, and from then on the server has another version of the file.
  const std::string replaced = Bytes(600000, 7);
  bool probed = false;  // the road's
  std::atomic<bool> swapped{false};
  std::atomic<int> long_{0};
  // Ranged requests but the range test's that named no version in If-Range.
  std::atomic<int> unnamed{0};
  const auto swappedMidway = [&](bool honoured) {
    return [&, honoured](const std::string& head) {
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(large.size()));
      if (from >= 0 && head.find("Range: bytes=10240-10439\r\n") == std::string::npos &&
          head.find("\r\nIf-Range: \"v") == std::string::npos)
        ++unnamed;
      if (swapped) return tagged(head, replaced, "\"v2\"", INT64_MAX, honoured);
      if (IsHead(head) || (from >= 0 && to - from < 100000) || ++long_ < (probed ? 2 : 1))
        return tagged(head, large, "\"v1\"", INT64_MAX, honoured);
      swapped = true;
      return tagged(head, large, "\"v1\"", 50000, honoured);
    };
  };
  // The same behind a redirect within the URL's origin that answers only with the URL's login;
  // `first` is cut and replaced by `second` as above. On a road that probes, a body at most
  // the split's size goes over one connection after the probe.
  const std::string middle = Bytes(400000, 3);
  const std::string middle2 = Bytes(400000, 8);
  const auto swappedBehindLogin = [&](const std::string& first, const std::string& second,
                                      bool login = true) {
    return [&, first, second, login](const std::string& head) {
      if (head.find(" /moved.bin HTTP/") != std::string::npos)
        return Script::Answer(
            Head("301 Moved Permanently", "Location: http://127.0.0.1:" + std::to_string(port) +
                                              "/f.bin\r\nContent-Length: 0\r\n"));
      if (login && head.find("\r\nAuthorization: " + escaped + "\r\n") == std::string::npos)
        return Script::Answer(Head("401 Unauthorized",
                                   "WWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n"));
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(first.size()));
      if (swapped) return tagged(head, second, "\"v2\"");
      if (IsHead(head) || (from >= 0 && to - from < 100000) || ++long_ < (probed ? 2 : 1))
        return tagged(head, first, "\"v1\"");
      swapped = true;
      return tagged(head, first, "\"v1\"", 50000);
    };
  };
  const auto swapReset = [&] {
    swapped = false;
    long_ = 0;
    unnamed = 0;
  };
  // A new ETag in every answer, If-Range honoured (so every range comes whole).
  std::atomic<int> tags{0};
  const auto newTagEachTime = [&](const std::string& head) {
    return tagged(head, large, "\"t" + std::to_string(++tags) + "\"");
  };
  // Ranges are served only for the range test; every other range comes as the whole file.
  const auto wholeForRanges = [&](const std::string& head) {
    if (head.find("Range: bytes=10240-10439\r\n") != std::string::npos)
      return tagged(head, large, "");
    return Script::Answer(Head("200 OK", "Content-Length: 600000\r\n") +
                          (IsHead(head) ? "" : large));
  };
  // Who asked with If-Range, for a version that must not be named by it.
  std::atomic<bool> askedIfRange{false};
  const std::string lastModified = "Mon, 30 Nov 2026 10:00:00 GMT";
  const auto apacheWeak = [&](const std::string& head) {
    if (head.find("\r\nIf-Range: ") != std::string::npos) askedIfRange = true;
    // Apache answers an If-Range it takes as weak with the whole file.
    if (askedIfRange)
      return Script::Answer(
          Head("200 OK", "Last-Modified: " + lastModified + "\r\nContent-Length: 300000\r\n") +
          (IsHead(head) ? "" : file300k));
    Script answer = test::Ranged(head, file300k, [](int64_t) { return INT64_MAX; });
    answer.replies.front().writes.front().insert(
        answer.replies.front().writes.front().find("\r\n") + 2,
        "Last-Modified: " + lastModified + "\r\n");
    return answer;
  };
  // The user's file at the name: mode 0600 and a second link outside the folder.
  const auto twoLinks = [&] {
    ASSERT_TRUE(WriteAll(Folder() + "/f.bin", other));
    ASSERT_EQ(::chmod((Folder() + "/f.bin").c_str(), 0600), 0);
    ASSERT_EQ(::link((Folder() + "/f.bin").c_str(), (Root() + "/second").c_str()), 0);
  };
  // Overwritten in place: its mode kept, the other link showing the new bytes.
  const auto keptInPlace = [&] {
    EXPECT_EQ(mode(Folder() + "/f.bin"), 0600);
    EXPECT_TRUE(ReadAll(Root() + "/second") == small);
    struct stat st {};
    EXPECT_EQ(::stat((Root() + "/second").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    ::unlink((Root() + "/second").c_str());
  };
  // The FTP server's file and its time as MDTM tells it; a partial's mark as an earlier run
  // of it left it, `time` and `size` told then.
  test::FtpServer ftpNow("qtest", "pa ss:w0rd", "f.bin", file300k);
  const std::string ftpNowBase = "ftp://127.0.0.1:" + std::to_string(ftpNow.Port());
  const std::string ftpNowUrl =
      "ftp://qtest:pa%20ss%3Aw0rd@127.0.0.1:" + std::to_string(ftpNow.Port());
  const std::string ftpTime = "Tue, 01 Dec 2026 10:00:00 GMT";
  const auto ftpPartial = [&](const std::string& bytes, const std::string& time, int64_t size) {
    return partial(bytes, {.remoteTime = time, .remoteSize = size}, ftpNowBase);
  };
  const auto resumedFtp = [&](int64_t from) {
    return [&, from] {
      const std::string session = ftpNow.Request();
      EXPECT_NE(session.find("REST " + std::to_string(from) + "\r\nRETR f.bin\r\n"),
                std::string::npos)
          << session;
    };
  };
  // A file the download did not write again: its time is the one it was given before.
  const auto untouched = [&](const std::string& bytes, const transfer::PartialMark::State& state) {
    return [&, bytes, state] {
      partial(bytes, state)();
      const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, (Folder() + "/f.bin").c_str(), old, 0), 0);
    };
  };
  const auto notWritten = [&] {
    struct stat st {};
    ASSERT_EQ(::stat((Folder() + "/f.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_FALSE(
        transfer::PartialMark::Owns(pf::FolderItem(Folder() + "/f.bin"),
                                    "http://127.0.0.1:" + std::to_string(port) + "/f.bin"));
  };
  const std::string small2 = Bytes(3000, 7);  // the small file's other version
  // A mark written by hand, as a file copied with its attributes brings it: its validator
  // holds a header line.
  const auto crafted = [&] {
    ASSERT_TRUE(WriteAll(Folder() + "/f.bin", file300k.substr(0, 100000)));
    const std::string mark = "http://127.0.0.1:" + std::to_string(port) + "/f.bin" +
                             std::string(1, '\0') + "validator=\"v1\"\r\nX-Injected: 1";
    ASSERT_TRUE(pf::FolderItem(Folder() + "/f.bin")
                    .SetExtendedAttribute(transfer::PartialMark::kAttribute, mark));
  };
  const auto notInjected = [&] {
    bool resumed = false;
    for (int k = 0; k < current->Connections(); ++k) {
      const std::string request = current->Request(k);
      EXPECT_EQ(request.find("X-Injected"), std::string::npos) << request;
      resumed = resumed || request.find("Range: bytes=100000-") != std::string::npos;
    }
    EXPECT_TRUE(resumed);
  };
  // A server that sends its ETag unquoted (`tag`, beside a Last-Modified where `modified` is
  // set), comparing If-Range as sent unless `ignoresIfRange`. With `cut`, the first whole body
  // (after the probe's, on a road that probes) ends after 100 000 bytes; from then on the
  // file is `after` under `afterTag`. `refetched`: the whole file asked for after a resume
  // from byte 100 000 was.
  std::atomic<int> bareGets{0};
  std::atomic<bool> bareCut{false};
  std::atomic<bool> resumed{false};
  std::atomic<bool> refetched{false};
  const auto bareReset = [&] {
    bareGets = 0;
    bareCut = false;
    resumed = false;
    refetched = false;
  };
  const auto bareTagged = [&](const std::string& body, const std::string& tag,
                              const std::string& modified, bool ignoresIfRange, bool cut,
                              const std::string& after = "", const std::string& afterTag = "") {
    return [&, body, tag, modified, ignoresIfRange, cut, after, afterTag](const std::string& head) {
      const bool changed = bareCut && !after.empty();
      const std::string& now = changed ? after : body;
      const std::string nowTag = changed ? afterTag : tag;
      const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(now.size()));
      const std::size_t at = head.find("\r\nIf-Range: ");
      const bool other = !ignoresIfRange && at != std::string::npos &&
                         head.substr(at + 12, head.find("\r\n", at + 2) - at - 12) != nowTag;
      bool cutNow = false;
      if (!IsHead(head) && from < 0 && !bareCut) cutNow = cut && ++bareGets == (probed ? 2 : 1);
      if (!IsHead(head) && resumed && from < 0) refetched = true;
      if (from == 100000) resumed = true;
      Script answer =
          other
              ? Script::Answer(
                    Head("200 OK", "Content-Length: " + std::to_string(now.size()) + "\r\n") +
                    (IsHead(head) ? "" : now))
              : test::Ranged(head, now, [cutNow](int64_t) { return cutNow ? 100000 : INT64_MAX; });
      if (cutNow) bareCut = true;
      answer.replies.front().writes.front().insert(
          answer.replies.front().writes.front().find("\r\n") + 2,
          "ETag: " + nowTag + "\r\n" +
              (modified.empty() ? "" : "Last-Modified: " + modified + "\r\n"));
      return answer;
    };
  };
  const auto resumedFrom100000 = [&] {
    EXPECT_TRUE(resumed.load());
    EXPECT_FALSE(refetched.load());
  };
  // An FTP server that refuses MDTM (vsftpd with cmds_denied=MDTM): it tells a size, no time.
  test::FtpServer ftpNoTime("qtest", "pa ss:w0rd", "f.bin", file300k);
  const std::string ftpNoTimeBase = "ftp://127.0.0.1:" + std::to_string(ftpNoTime.Port());
  const std::string ftpNoTimeUrl =
      "ftp://qtest:pa%20ss%3Aw0rd@127.0.0.1:" + std::to_string(ftpNoTime.Port());
  const auto fromByteZero = [&] {
    EXPECT_EQ(ftpNoTime.Requests().find("REST 100000"), std::string::npos) << ftpNoTime.Requests();
  };
  // A name of 5 000 bytes, as the folder can hold it (255 bytes), and numbered.
  const std::string longStem(5000, 'n');
  const std::string longCut = std::string(251, 'n') + ".bin";
  const std::string longNumbered = std::string(250, 'n') + "1.bin";
  // Another origin that asks every request for a login.
  test::ScriptedHttpServer refuser;
  refuser.SetResponder([](const std::string&) {
    return Script::Answer(
        Head("401 Unauthorized", "WWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n"));
  });
  const auto refuserUnasked = [&] {
    ASSERT_GT(refuser.Connections(), 0);
    for (int k = 0; k < refuser.Connections(); ++k)
      EXPECT_EQ(refuser.Request(k).find("Authorization:"), std::string::npos) << refuser.Request(k);
  };
  const std::vector<Case> cases = {
      {"a complete partial of its own answered 416 (ETag)",
       "/f.bin",
       "",
       validated(small, "\"v1\""),
       untouched(small, {.validator = "\"v1\""}),
       0,
       0,
       "OK",
       {{"f.bin", small}},
       false,
       false,
       "",
       notWritten},
      {"a complete partial of its own answered 416 (Last-Modified)",
       "/f.bin",
       "",
       validated(small, "Tue, 01 Dec 2026 10:00:00 GMT"),
       untouched(small, {.validator = "Tue, 01 Dec 2026 10:00:00 GMT"}),
       0,
       0,
       "OK",
       {{"f.bin", small}},
       false,
       false,
       "",
       notWritten},
      // A server that reads no If-Range tells the other version in its refusal.
      {"a complete partial of another version answered 416",
       "/f.bin",
       "",
       validated(small2, "\"v2\"", false, true),
       partial(small, {.validator = "\"v1\""}),
       0,
       0,
       "OK",
       {{"f.bin", small2}}},
      {"a partial longer than a file of unknown length, answered 416 without a range",
       "/f.bin",
       "",
       [&](const std::string& head) {
         if (head.find("\r\nRange: ") != std::string::npos)
           return Script::Answer(
               Head("416 Requested Range Not Satisfiable", "Content-Length: 0\r\n"));
         const std::string answer = Head("200 OK", "Transfer-Encoding: chunked\r\n");
         if (IsHead(head)) return Script::Answer(answer);
         char size[32];
         std::snprintf(size, sizeof size, "%zx\r\n", file300k.size());
         return Script::Answer(answer + size + file300k + "\r\n0\r\n\r\n");
       },
       partial(file300k + "x", {.validator = "\"v1\""}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"an FTP file changed (its time) since the partial",
       "/f.bin",
       "",
       {},
       ftpPartial(changed.substr(0, 100000), "Mon, 30 Nov 2026 10:00:00 GMT", 300000),
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       {},
       ftpNowUrl},
      {"an FTP file changed (its size) since the partial",
       "/f.bin",
       "",
       {},
       ftpPartial(changed.substr(0, 100000), ftpTime, 299999),
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       {},
       ftpNowUrl},
      {"an FTP file as it was when the partial began",
       "/f.bin",
       "",
       {},
       ftpPartial(file300k.substr(0, 100000), ftpTime, 300000),
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       resumedFtp(100000),
       ftpNowUrl},
      {"an FTP body cut short, the retry going on with it",
       "/f.bin",
       "",
       {},
       [&] { ftpNow.CutOnce(100000, file300k, "20261201100000"); },
       0,
       1,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       resumedFtp(100000),
       ftpNowUrl},
      {"an FTP body cut short, the file changed before the retry",
       "/f.bin",
       "",
       {},
       [&] { ftpNow.CutOnce(100000, changed, "20261202100000"); },
       0,
       1,
       "OK",
       {{"f.bin", changed}},
       false,
       false,
       "",
       [&] { ftpNow.SetFile(file300k, "20261201100000"); },  // as the other rows want it
       ftpNowUrl},
      // The item's URL names the partial, wherever the redirect leads.
      {"an FTP file changed since the partial, behind a redirect",
       "/f.bin",
       "",
       redirect("/f.bin", ftpNowUrl + "/f.bin"),
       partial(changed.substr(0, 100000),
               {.remoteTime = "Mon, 30 Nov 2026 10:00:00 GMT", .remoteSize = 300000}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"an FTP file as it was when the partial began, behind a redirect",
       "/f.bin",
       "",
       redirect("/f.bin", ftpNowUrl + "/f.bin"),
       partial(file300k.substr(0, 100000), {.remoteTime = ftpTime, .remoteSize = 300000}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       resumedFtp(100000)},
      {"a crafted validator in the mark",
       "/f.bin",
       "",
       validated(file300k, "\"v1\""),
       crafted,
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       notInjected},
      {"a marked partial longer than the server's file",
       "/f.bin",
       "",
       validated(file300k, "\"v1\""),
       partial(file300k + "x", {}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a marked partial longer than the server's file of unknown length",
       "/f.bin",
       "",
       validated(file300k, "\"v1\"", true),
       partial(file300k + "x", {}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a marked partial longer than the FTP server's file",
       "/f.bin",
       "",
       {},
       partial(file300k + "x", {}, "ftp://127.0.0.1:" + std::to_string(ftp300k.Port())),
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       {},
       ftp300kUrl},
      {"a partial of a version the server no longer has (ETag)",
       "/f.bin",
       "",
       validated(file300k, "\"v2\""),
       partial(changed.substr(0, 100000), {.validator = "\"v1\""}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a partial of a version the server no longer has (Last-Modified)",
       "/f.bin",
       "",
       validated(file300k, "Tue, 01 Dec 2026 10:00:00 GMT"),
       partial(changed.substr(0, 100000), {.validator = "Mon, 30 Nov 2026 10:00:00 GMT"}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a partial of the version the server has",
       "/f.bin",
       "",
       validated(file300k, "\"v1\""),
       partial(file300k.substr(0, 100000), {.validator = "\"v1\""}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a partial whose coded bytes the mark vouches not for",
       "/f.bin",
       "",
       validated(file300k, "\"v1\""),
       partial(changed.substr(0, 100000), {.plainBytes = 0}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a partial with bytes past the ones the mark vouches for",
       "/f.bin",
       "",
       validated(file300k, "\"v1\""),
       partial(file300k.substr(0, 100000) + changed.substr(0, 50000), {.plainBytes = 100000}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a 416 without Content-Range after a short body",
       "/f.bin",
       "",
       [&](const std::string& head) {
         if (head.find("Range: bytes=1000-") != std::string::npos)
           return Script::Answer(
               Head("416 Requested Range Not Satisfiable", "Content-Length: 0\r\n"));
         std::string answer = Head("200 OK", "Content-Length: 3000\r\n");
         if (!IsHead(head)) answer += small.substr(0, 1000);
         return Script::Answer(answer);
       },
       {},
       0,
       1,
       "Error 接続が切れました",
       {{"f.bin", small.substr(0, 1000)}},
       true},
      {"a 416 without Content-Range to the range test after a short body",
       "/f.bin",
       "",
       [&](const std::string& head) {
         if (head.find("Range: bytes=") != std::string::npos)
           return Script::Answer(
               Head("416 Requested Range Not Satisfiable", "Content-Length: 0\r\n"));
         std::string answer = Head("200 OK", "Content-Length: 600000\r\n");
         if (!IsHead(head)) answer += large.substr(0, 200000);
         return Script::Answer(answer);
       },
       {},
       0,
       1,
       "Error 接続が切れました",
       {{"f.bin", large.substr(0, 200000)}},
       true},
      {"a 416 to the resume of a complete file",
       "/f.bin",
       "",
       [&](const std::string& head) {
         if (head.find("Range: bytes=3000-") != std::string::npos)
           return Script::Answer(Head("416 Requested Range Not Satisfiable",
                                      "Content-Range: bytes */3000\r\nContent-Length: 0\r\n"));
         return Script::Answer(Head("200 OK", "Content-Length: 3000\r\n") +
                               (IsHead(head) ? "" : small));
       },
       [&] {
         ASSERT_TRUE(WriteAll(Folder() + "/f.bin", small));
         ASSERT_TRUE(
             transfer::PartialMark::Set(pf::FolderItem(Folder() + "/f.bin"),
                                        "http://127.0.0.1:" + std::to_string(port) + "/f.bin"));
       },
       0,
       0,
       "Error 同一ファイル存在",
       {{"f.bin", small}}},
      {"Basic login with %40, %20 and %3A",
       "/f.bin",
       "bob:p%40ss%20w%3Ard@",
       login(basic, small),
       {},
       0,
       0,
       "OK",
       {{"f.bin", small}}},
      {"Basic login with a raw \"@\"",
       "/f.bin",
       "bob:p@ss@",
       login(rawAt, small),
       {},
       0,
       0,
       "OK",
       {{"f.bin", small}}},
      {"FTP login with %20 and %3A",
       "/f.bin",
       "",
       {},
       {},
       0,
       0,
       "OK",
       {{"f.bin", small}},
       false,
       true},
      {"a redirect from http to ftp",
       "/r.bin",
       "",
       [&](const std::string&) {
         return Script::Answer(
             Head("302 Found", "Location: " + ftpUrl + "/f.bin\r\nContent-Length: 0\r\n"));
       },
       {},
       0,
       0,
       "OK",
       {{"f.bin", small}}},
      {"a complete file again under resume",
       "/f.bin",
       "",
       whole(large),
       [&] { ASSERT_TRUE(WriteAll(Folder() + "/f.bin", large)); },
       0,
       0,
       "Error 同一ファイル存在",
       {{"f.bin", large}}},
      {"an unrelated file of another size under resume",
       "/f.bin",
       "",
       whole(large),
       [&] { ASSERT_TRUE(WriteAll(Folder() + "/f.bin", other)); },
       0,
       0,
       "OK",
       {{"f.bin", other}, {"f1.bin", large}}},
      {"a link at the name under resume",
       "/f.bin",
       "",
       whole(large),
       [&] {
         ASSERT_TRUE(WriteAll(Root() + "/victim", "keep"));
         ASSERT_EQ(::symlink((Root() + "/victim").c_str(), (Folder() + "/f.bin").c_str()), 0);
       },
       0,
       0,
       "OK",
       {{"f.bin", "-> " + Root() + "/victim"}, {"f1.bin", large}}},
      {"Content-Length: -1",
       "/f.bin",
       "",
       [&](const std::string&) {
         return Script::Answer(Head("200 OK", "Content-Length: -1\r\n") + small);
       },
       {},
       0,
       0,
       "Error 不正な応答",
       {}},
      {"a gzip body padded with zero bytes",
       "/f.bin",
       "",
       [&](const std::string& head) {
         return Script::Answer(Head("200 OK",
                                    "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                                    "Content-Length: " +
                                        std::to_string(packed.size() + 8) + "\r\n") +
                               (IsHead(head) ? "" : packed + std::string(8, '\0')));
       },
       {},
       0,
       0,
       "OK",
       {{"f.bin", small}}},
      {"a gzip body with a byte after its padding",
       "/f.bin",
       "",
       [&](const std::string& head) {
         return Script::Answer(Head("200 OK",
                                    "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                                    "Content-Length: " +
                                        std::to_string(packed.size() + 9) + "\r\n") +
                               (IsHead(head) ? "" : packed + std::string(8, '\0') + "x"));
       },
       {},
       0,
       0,
       "Error 不正な応答",
       {}},
      // A server that codes on the fly answers a resume with the rest coded, its length
      // untold: the file is fetched whole again.
      {"a gzip 206 of untold length to a resume",
       "/f.bin",
       "",
       [&](const std::string& head) {
         if (head.find("Range: bytes=1000-") != std::string::npos) {
           const std::string rest = test::Deflated(small.substr(1000));
           return Script::Answer(Head("206 Partial Content",
                                      "Content-Encoding: gzip\r\nContent-Range: bytes "
                                      "1000-2999/3000\r\n") +
                                 (IsHead(head) ? "" : rest));
         }
         return Script::Answer(Head("200 OK", "Content-Length: 3000\r\n") +
                               (IsHead(head) ? "" : small));
       },
       partial(small.substr(0, 1000)),
       0,
       0,
       "OK",
       {{"f.bin", small}}},
      // The announced length was no file's: the body was cut short of it, whatever the
      // resume's refusal says of the server's length.
      {"a length of a thousand terabytes and a short body",
       "/f.bin",
       "",
       [&](const std::string& head) {
         if (head.find("Range: bytes=") != std::string::npos)
           return Script::Answer(Head("416 Requested Range Not Satisfiable",
                                      "Content-Range: bytes */3000\r\nContent-Length: 0\r\n"));
         return Script::Answer(Head("200 OK", "Content-Length: 1000000000000000\r\n") +
                               (IsHead(head) ? "" : small));
       },
       {},
       0,
       1,
       "Error 接続が切れました",
       {{"f.bin", small}},
       true},
      // "Do not download": the item is dropped without a line, as the probe drops it.
      {"a taken name under do not download",
       "/f.bin",
       "",
       whole(small),
       [&] { ASSERT_TRUE(WriteAll(Folder() + "/f.bin", other)); },
       1,
       0,
       "",
       {{"f.bin", other}}},
      {"a bare LF inside a Content-Disposition name",
       "/f.bin",
       "",
       [&](const std::string& head) {
         std::string answer = Head("200 OK",
                                   "Content-Length: 3000\r\nContent-Disposition: "
                                   "attachment; filename=\"a\nb.bin\"\r\n");
         if (!IsHead(head)) answer += small;
         return Script::Answer(answer);
       },
       {},
       0,
       0,
       "Error 不正な応答",
       {}},
      {"a Content-Disposition name that is a dot file, under overwrite",
       "/f.bin",
       "",
       named("attachment; filename=\".bashrc\""),
       [&] { ASSERT_TRUE(WriteAll(Folder() + "/.bashrc", "mine")); },
       2,
       0,
       "OK",
       {{".bashrc", "mine"}, {"_bashrc", small}}},
      {"a redirect to a dot file, under overwrite",
       "/r",
       "",
       redirect("/r", "/.profile"),
       [&] { ASSERT_TRUE(WriteAll(Folder() + "/.profile", "mine")); },
       2,
       0,
       "OK",
       {{".profile", "mine"}, {"_profile", small}}},
      {"a dot file the user's URL names",
       "/.hidden",
       "",
       whole(small),
       {},
       0,
       0,
       "OK",
       {{".hidden", small}}},
      {"a quoted \".\" as the name",
       "/cd?f=%22.%22",
       "",
       named("attachment; filename=\".\""),
       {},
       0,
       0,
       "OK",
       {{"_", small}}},
      {"a quoted \"..\" as the name",
       "/cd?f=%22..%22",
       "",
       named("attachment; filename=\"..\""),
       {},
       0,
       0,
       "OK",
       {{"__", small}}},
      {"an unquoted ../../x11 as the name",
       "/x",
       "",
       named("attachment; filename=../../x11"),
       {},
       0,
       0,
       "OK",
       {{"__ .. x11", small}}},
      {"the item's login and a redirect to an FTP server of another origin",
       "/redir-ftp/f.bin",
       "",
       redirect("/redir-ftp/f.bin", anonymousUrl + "/f.bin"),
       {},
       0,
       0,
       "OK",
       {{"f.bin", small}},
       false,
       false,
       itemLogin,
       [&] {
         EXPECT_NE(anonymous.Request().find("USER anonymous\r\n"), std::string::npos)
             << anonymous.Request();
         EXPECT_EQ(anonymous.Request().find("bob"), std::string::npos);
         EXPECT_EQ(anonymous.Request().find("secret"), std::string::npos);
       }},
      {"the item's login and a redirect to another origin",
       "/away/f.bin",
       "",
       redirect("/away/f.bin", elsewhere.Url("/f.bin")),
       {},
       0,
       0,
       "OK",
       {{"f.bin", large}},
       false,
       false,
       itemLogin,
       unasked},
      {"an overwritten file of mode 0600 with a second link",
       "/f.bin",
       "",
       whole(small),
       twoLinks,
       2,
       0,
       "OK",
       {{"f.bin", small}},
       false,
       false,
       "",
       keptInPlace},
      // curl saves a coded answer as it came and decodes it afterwards: into the same file.
      {"an overwritten file of mode 0600 with a second link, answered in gzip",
       "/f.bin",
       "",
       [&](const std::string& head) {
         return Script::Answer(Head("200 OK",
                                    "Content-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                                    "Content-Length: " +
                                        std::to_string(packed.size()) + "\r\n") +
                               (IsHead(head) ? "" : packed));
       },
       twoLinks,
       2,
       0,
       "OK",
       {{"f.bin", small}},
       false,
       false,
       "",
       keptInPlace},
      {"a login in the URL and an absolute redirect within its origin",
       "/moved.bin",
       "bo%20b%40x:p%40ss@",
       movedHere,
       [&] { cuts = 0; },
       0,
       1,
       "OK",
       {{"f.bin", large}},
       false,
       false,
       "",
       [&] { EXPECT_GE(cuts.load(), 1); }},
      {"the authorization list's entry for where a redirect leads",
       "/away/f.bin",
       "",
       redirect("/away/f.bin", guarded.Url("/f.bin")),
       listOn,
       0,
       0,
       "OK",
       {{"f.bin", large}}},
      {"the authorization list's entry, sent after a 401, for where a redirect leads",
       "/away/f.bin",
       "",
       redirect("/away/f.bin", guarded.Url("/f.bin")),
       [&] {
         listOn();
         myglobal::Pref.AuthorizationOption = 0;
       },
       0,
       0,
       "OK",
       {{"f.bin", large}}},
      {"the preferences' login pair and a redirect to an origin the list does not know",
       "/away/f.bin",
       "",
       redirect("/away/f.bin", elsewhere.Url("/f.bin")),
       [&] {
         listOn();
         myglobal::Pref.AuthorizationID = "pairId";
         myglobal::Pref.AuthorizationPass = "pairPw";
       },
       0,
       0,
       "OK",
       {{"f.bin", large}},
       false,
       false,
       "",
       unasked},
      {"the item's cookies and a hand-off to another host",
       "/hand/f.bin",
       "",
       redirect("/hand/f.bin", otherHostUrl),
       {},
       0,
       0,
       "OK",
       {{"f.bin", large}},
       false,
       false,
       "",
       cookieStaysHome,
       "",
       "sid=7"},
      {"a password in the URL of an item that fails",
       "/gone.bin",
       "alice:S3cretPW@",
       [&](const std::string&) {
         return Script::Answer(Head("404 Not Found", "Content-Length: 0\r\n"));
       },
       {},
       0,
       0,
       "Error 404 Not Found",
       {}},
      // One version only in the file: the item starts again from the probe once it meets
      // another, and never joins bytes of both.
      {"a file replaced while it is fetched, with one connection cut",
       "/f.bin",
       "",
       swappedMidway(true),
       swapReset,
       0,
       1,
       "OK",
       {{"f.bin", replaced}},
       false,
       false,
       "",
       [&] { EXPECT_EQ(unnamed.load(), 0); }},
      // A retry, and a start again from the probe, after the redirect: the item's own URL and
      // login, also where a URL translation (the first-run setting) reads the field again.
      {"a login in the URL, a redirect within its origin, a cut and a replaced file",
       "/moved.bin",
       "bo%20b%40x:p%40ss@",
       swappedBehindLogin(middle, middle2),
       swapReset,
       0,
       1,
       "OK",
       {{"f.bin", middle2}},
       false,
       false,
       "",
       {},
       "",
       "",
       true},
      {"a redirect within the URL's origin, a cut and a replaced file",
       "/moved.bin",
       "",
       swappedBehindLogin(middle, middle2, false),
       swapReset,
       0,
       1,
       "OK",
       {{"f.bin", middle2}},
       false,
       false,
       "",
       {},
       "",
       "",
       true},
      {"a login in the URL, a redirect within its origin, a cut part and a replaced file",
       "/moved.bin",
       "bo%20b%40x:p%40ss@",
       swappedBehindLogin(large, replaced),
       swapReset,
       0,
       1,
       "OK",
       {{"f.bin", replaced}},
       false,
       false,
       "",
       {},
       "",
       "",
       true},
      {"a file replaced while it is fetched, with one connection cut, If-Range ignored",
       "/f.bin",
       "",
       swappedMidway(false),
       swapReset,
       0,
       1,
       "OK",
       {{"f.bin", replaced}}},
      {"a server naming a new ETag in every answer",
       "/f.bin",
       "",
       newTagEachTime,
       {},
       0,
       0,
       "OK",
       {{"f.bin", large}}},
      {"a 206 of another version to a resume, If-Range ignored",
       "/f.bin",
       "",
       [&](const std::string& head) { return tagged(head, file300k, "\"v2\"", INT64_MAX, false); },
       partial(changed.substr(0, 100000), {.validator = "\"v1\""}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"a partial whose Last-Modified was weak, resumed without If-Range",
       "/f.bin",
       "",
       apacheWeak,
       [&] {
         askedIfRange = false;
         partial(file300k.substr(0, 100000), {.validator = "W/" + lastModified})();
       },
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       [&] { EXPECT_FALSE(askedIfRange.load()); }},
      {"parts answered with the whole file where the range test got its part",
       "/f.bin",
       "",
       wholeForRanges,
       {},
       0,
       0,
       "OK",
       {{"f.bin", large}}},
      {"an unquoted ETag beside a Last-Modified, cut and resumed",
       "/f.bin",
       "",
       bareTagged(file300k, "abc123", lastModified, false, true),
       bareReset,
       0,
       1,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       resumedFrom100000},
      {"an unquoted ETag alone, cut and resumed",
       "/f.bin",
       "",
       bareTagged(file300k, "abc123", "", false, true),
       bareReset,
       0,
       1,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       resumedFrom100000},
      {"an unquoted ETag alone, the file replaced after the cut, If-Range ignored",
       "/f.bin",
       "",
       bareTagged(file300k, "abc123", "", true, true, changed, "def456"),
       bareReset,
       0,
       1,
       "OK",
       {{"f.bin", changed}}},
      {"an older mark's bare ETag, of the version the server has",
       "/f.bin",
       "",
       bareTagged(file300k, "abc123", "", false, false),
       [&] {
         bareReset();
         partial(file300k.substr(0, 100000), {.validator = "abc123"})();
       },
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       resumedFrom100000},
      {"an older mark's bare ETag, of another version, If-Range ignored",
       "/f.bin",
       "",
       bareTagged(file300k, "def456", "", true, false),
       partial(changed.substr(0, 100000), {.validator = "abc123"}),
       0,
       0,
       "OK",
       {{"f.bin", file300k}}},
      {"an FTP file without MDTM changed at the same size since the partial",
       "/f.bin",
       "",
       {},
       [&] {
         ftpNoTime.SetFile(file300k, "");
         partial(changed.substr(0, 100000), {.remoteSize = 300000}, ftpNoTimeBase)();
       },
       0,
       0,
       "OK",
       {{"f.bin", file300k}},
       false,
       false,
       "",
       fromByteZero,
       ftpNoTimeUrl},
      {"an FTP body without MDTM cut short, the file changed at the same size before the retry",
       "/f.bin",
       "",
       {},
       [&] {
         ftpNoTime.SetFile(file300k, "");
         ftpNoTime.CutOnce(100000, changed, "");
       },
       0,
       1,
       "OK",
       {{"f.bin", changed}},
       false,
       false,
       "",
       fromByteZero,
       ftpNoTimeUrl},
      {"a quoted name with a \";\"",
       "/cd",
       "",
       named("attachment; filename=\"odd name;x.bin\""),
       {},
       0,
       0,
       "OK",
       {{"odd name;x.bin", small}}},
      {"a quoted name with escaped quotes and blanks, and a field after it",
       "/cd",
       "",
       named("attachment; filename=\"say \\\"hi\\\" now.bin\"; size=3000"),
       {},
       0,
       0,
       "OK",
       {{"say \"hi\" now.bin", small}}},
      {"a 416 to a first request",
       "/f.bin",
       "",
       [](const std::string&) {
         return Script::Answer(
             Head("416 Requested Range Not Satisfiable", "Content-Length: 0\r\n"));
       },
       {},
       0,
       0,
       "Error 416 Requested Range Not Satisfiable",
       {}},
      {"a name of 5 000 bytes, taken, under numbered names",
       "/cd",
       "",
       named("attachment; filename=\"" + longStem + ".bin\""),
       [&] { ASSERT_TRUE(WriteAll(Folder() + "/" + longCut, other)); },
       3,
       0,
       "OK",
       {{longCut, other}, {longNumbered, small}}},
      {"the item's login and a 307 to another origin that asks for a login",
       "/r307",
       "",
       [&](const std::string& head) {
         if (head.find(" /r307 HTTP/") != std::string::npos)
           return Script::Answer(Head("307 Temporary Redirect",
                                      "Location: " + refuser.Url("/f.bin") +
                                          "\r\nContent-Length: 0\r\n"));
         return whole(small)(head);
       },
       {},
       0,
       0,
       "Error BASIC認証エラー (127.0.0.1:" + std::to_string(refuser.Port()) +
           " には項目のログインを送っていません)",
       {},
       false,
       false,
       itemLogin,
       refuserUnasked},
  };

  for (const Road& road : kRoads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + " (" + road.Name() + ")");
      Begin(road);
      myglobal::Pref.AuthorizationCheck = 0;
      myglobal::Pref.AuthorizationList.clear();
      myglobal::Pref.AuthorizationID.clear();
      myglobal::Pref.AuthorizationPass.clear();
      myglobal::Pref.SameFileName = c.policy;
      myglobal::Pref.Retry = c.retry;
      myglobal::Pref.URLTranslation = c.translated ? 1 : 0;
      myglobal::Pref.URLTranslationTiming = c.translated ? 1 : 0;
      test::ScriptedHttpServer server;
      if (c.answer) server.SetResponder(c.answer);
      port = server.Port();
      current = &server;
      probed = road.split;
      if (c.prepare) c.prepare();
      const std::string url =
          !c.base.empty() ? c.base + c.path
          : c.ftp         ? ftpUrl + c.path
                  : "http://" + c.userInfo + "127.0.0.1:" + std::to_string(server.Port()) + c.path;
      ASSERT_TRUE(Run(url, c.login, c.cookie));
      // A split is told in the line; the ending is the same.
      std::vector<std::string> results = HistoryResults();
      for (std::string& r : results)
        if (r == "OK 分割DL") r = "OK";
      EXPECT_EQ(results,
                c.result.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.result})
          << myglobal::g_ErrorLog;
      std::map<std::string, std::string> files = c.files;
      for (auto& [name, bytes] : files)
        if (bytes.rfind("-> ", 0) != 0) bytes = Shown(bytes);
      EXPECT_EQ(Files(), files);
      if (c.marked) {
        EXPECT_TRUE(transfer::PartialMark::Owns(pf::FolderItem(Folder() + "/f.bin"), url));
      }
      // A password never reaches a log, escaped or not.
      for (const char* secret : {"p%40ss", "p@ss", "pa%20ss", "pa ss", "S3cretPW"}) {
        EXPECT_EQ(History().find(secret), std::string::npos) << secret;
        EXPECT_EQ(myglobal::g_ErrorLog.find(secret), std::string::npos) << secret;
      }
      if (c.ftp) {
        EXPECT_NE(ftp.Request().find("USER qtest\r\nPASS pa ss:w0rd\r\n"), std::string::npos)
            << ftp.Request();
      }
      if (c.check) c.check();
    }
  }
  if (window_) window_->Close();
}

// A server that gives ranges only in name (a CGI behind lighttpd): the range test counts only
// with the bytes it asked for, and a split whose parts come without a byte goes over one
// connection at once, saying why once in the error log.
TEST_F(AnswerTable, RangesWithoutTheirBytesGoOverOneConnection) {
  const std::string body = Bytes(600000, 4);
  const std::string probeRange = "Range: bytes=10240-10439\r\n";
  const std::string size = std::to_string(body.size());
  // A part's head, announcing `length` bytes (-1: the range's own length), and no byte of it.
  const auto emptyPart = [&](const std::string& head, int64_t length) {
    const auto [from, to] = test::RangeOf(head, static_cast<int64_t>(body.size()));
    const std::string announced = std::to_string(length < 0 ? to - from + 1 : length);
    return Script::Answer(
        Head("206 Partial Content", "Content-Range: bytes " + std::to_string(from) + "-" +
                                        std::to_string(to) + "/" + size +
                                        "\r\nContent-Length: " + announced + "\r\n"));
  };
  struct Case {
    std::string name;
    std::function<Script(const std::string&)> rangeTest;
    int segmentTries;  // ranged requests beside the range test, at most
    std::string logged;
    int64_t partLength = -1;  // what a part announces
  } cases[] = {
      {"a range test answered with no bytes",
       [&](const std::string& head) { return emptyPart(head, 0); }, 0, ""},
      {"a range test whose body stops short",
       [&](const std::string& head) { return emptyPart(head, -1); }, 0, ""},
      {"parts whose bodies stop short",
       [&](const std::string& head) {
         return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
       },
       5, "範囲の応答が途中で終わりました"},
      {"parts that name their range and announce no bytes",
       [&](const std::string& head) {
         return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
       },
       5, "範囲の応答が途中で終わりました", 0},
  };
  for (const bool curl : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + (curl ? " (curl)" : " (sockets)"));
      Begin({curl, true});
      // Retries spaced as a user has them: each one more would show in the count.
      myglobal::Pref.Retry = 5;
      myglobal::Pref.ReTryTimerTicks = 500;
      test::ScriptedHttpServer server;
      server.SetResponder([&](const std::string& head) {
        if (head.find(probeRange) != std::string::npos) return c.rangeTest(head);
        if (head.find("Range: bytes=") != std::string::npos) return emptyPart(head, c.partLength);
        return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      });
      ASSERT_TRUE(Run(server.Url("/cgi.bin")));
      EXPECT_EQ(HistoryResults(), std::vector<std::string>{"OK"}) << myglobal::g_ErrorLog;
      EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"cgi.bin", Shown(body)}}));
      int parts = 0;
      for (int k = 0; k < server.Connections(); ++k) {
        const std::string r = server.Request(k);
        if (r.find("Range: bytes=") != std::string::npos && r.find(probeRange) == std::string::npos)
          ++parts;
      }
      EXPECT_LE(parts, c.segmentTries);
      const QString log = QString::fromStdString(myglobal::g_ErrorLog);
      EXPECT_EQ(log.count(QString::fromStdString(c.logged.empty() ? "\x01" : c.logged)),
                c.logged.empty() ? 0 : 1)
          << myglobal::g_ErrorLog;
    }
  }
  if (window_) window_->Close();
}

// Another user's file, which the user may not write, under overwrite: refused, left as it
// was, and told as a file that could not be written. Root writes any file: as root the file is
// root's and the window runs as nobody meanwhile.
TEST_F(AnswerTable, AFileTheUserMayNotWriteIsToldSo) {
  const std::string body = Bytes(3000, 9);
  const bool root = ::geteuid() == 0;
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.Name());
    Begin(road);
    myglobal::Pref.SameFileName = 2;
    const std::string name = Folder() + "/f.bin";
    ASSERT_TRUE(WriteAll(name, "theirs"));
    ASSERT_EQ(::chmod(name.c_str(), root ? 0644 : 0444), 0);
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
    });
    if (root) {
      ASSERT_EQ(::chmod(Root().c_str(), 0755), 0);
      ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
      ASSERT_EQ(::setegid(65534), 0);
      ASSERT_EQ(::seteuid(65534), 0);
    }
    myglobal::g_ErrorLog.clear();
    window_->MP_ReadDownloadList(server.Url("/f.bin") + "\r", "", false);
    window_->PushButton1->Push();
    const bool idle = QueueIdle(*window_, 30000);
    if (root) {
      ASSERT_EQ(::seteuid(0), 0);
      ASSERT_EQ(::setegid(0), 0);
    }
    ASSERT_TRUE(idle);
    // The history folder may be root's: the error log tells the ending.
    EXPECT_NE(myglobal::g_ErrorLog.find("    ダウンロードファイル書込不可"), std::string::npos)
        << myglobal::g_ErrorLog;
    EXPECT_TRUE(ReadAll(name) == "theirs");
    EXPECT_EQ(Files().size(), 1u);
  }
  if (window_) window_->Close();
}

// A server that turns one connection away before any head (a reset, or a close) says nothing
// of its ranges: that segment is tried again and the split goes on.
TEST_F(AnswerTable, ASegmentTurnedAwayIsTriedAgain) {
  const std::string body = Bytes(600000, 5);
  const SegmentPlan plan = SegmentPlan::Make(static_cast<int64_t>(body.size()));
  const std::string third = "Range: bytes=" + std::to_string(plan.FirstByte(3)) + "-";
  for (const bool curl : {false, true}) {
    for (const test::End end : {test::End::Reset, test::End::Close}) {
      SCOPED_TRACE(std::string(curl ? "curl" : "sockets") +
                   (end == test::End::Reset ? ", reset" : ", closed"));
      Begin({curl, true});
      myglobal::Pref.Retry = 2;
      std::atomic<int> asked{0};
      test::ScriptedHttpServer server;
      server.SetResponder([&](const std::string& head) {
        if (head.find(third) != std::string::npos && asked++ == 0)
          return Script{.replies = {}, .end = end};
        return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      });
      ASSERT_TRUE(Run(server.Url("/f.bin")));
      EXPECT_EQ(HistoryResults(), std::vector<std::string>{"OK 分割DL"}) << myglobal::g_ErrorLog;
      EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"f.bin", Shown(body)}}));
      EXPECT_EQ(asked.load(), 2);
      EXPECT_EQ(myglobal::g_ErrorLog.find("1接続でダウンロードします"), std::string::npos)
          << myglobal::g_ErrorLog;
    }
  }
  if (window_) window_->Close();
}

// A link put at the download's name while its body comes (over one connection: after the
// head, into the name the transfer opened; split: before the join): the bytes went into a
// file that is no longer the name's, so the item is not OK, and the link and the file it
// leads to are left as they are.
TEST_F(AnswerTable, ANameSwappedDuringTheBodyIsNeverTheDownload) {
  const std::string body = Bytes(600000, 7);
  const SegmentPlan plan = SegmentPlan::Make(static_cast<int64_t>(body.size()));
  const std::string last = "Range: bytes=" + std::to_string(plan.FirstByte(4)) + "-";
  const std::string victim = Root() + "/victim";
  const std::string name = Folder() + "/f.bin";
  const auto all = [](int64_t) { return INT64_MAX; };
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.Name());
    Begin(road);
    ASSERT_TRUE(WriteAll(victim, "keep"));
    std::atomic<bool> go{false};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      const bool rangeTest = head.find("Range: bytes=10240-") != std::string::npos;
      if (IsHead(head) || rangeTest) return test::Ranged(head, body, all);
      if (road.split) {
        Script s = test::Ranged(head, body, all);
        if (head.find(last) != std::string::npos)
          s.replies.front().until = [&] { return go.load(); };
        return s;
      }
      // Over one connection the body stops a third of the way until the name is swapped.
      return Script{.replies = {Reply{.writes = {Head("200 OK", "Content-Length: 600000\r\n") +
                                                 body.substr(0, 200000)}},
                                Reply{.writes = {body.substr(200000)},
                                      .wait = Reply::Wait::Nothing,
                                      .until = [&] { return go.load(); }}}};
    });
    window_->MP_ReadDownloadList(server.Url("/f.bin") + "\r", "", false);
    window_->PushButton1->Push();
    const std::string written = road.split ? Folder() + "/~f.bin/segment0" : name;
    // curl holds the last bytes it read until more come or it ends.
    const int64_t first = road.split ? plan.count[0] + 1 : 100000;
    ASSERT_TRUE(test::RunUntil(
        [&] { return QFileInfo(QString::fromStdString(written)).size() >= first; }, 20000));
    if (!road.split) {
      ASSERT_EQ(::unlink(name.c_str()), 0);
    }
    ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
    go = true;
    ASSERT_TRUE(QueueIdle(*window_, 30000));
    EXPECT_TRUE(ReadAll(victim) == "keep");
    std::map<std::string, std::string> files = Files();
    EXPECT_EQ(files["f.bin"], "-> " + victim);
    const std::vector<std::string> results = HistoryResults();
    ASSERT_EQ(results.size(), 1u) << myglobal::g_ErrorLog;
    if (road.split) {
      // The join finds the name taken and puts the file beside it.
      EXPECT_EQ(results[0], "OK 分割DL");
      EXPECT_EQ(files["f1.bin"], Shown(body));
    } else {
      EXPECT_EQ(results[0], "Error 保存中にファイルが差し替えられました") << myglobal::g_ErrorLog;
      EXPECT_NE(myglobal::g_ErrorLog.find("    保存中にファイルが差し替えられました"),
                std::string::npos)
          << myglobal::g_ErrorLog;
      EXPECT_EQ(files.size(), 1u);
    }
    ::unlink(name.c_str());
  }
  if (window_) window_->Close();
}

// A link put at a segment file while its range comes: the part is not the one written, so
// the join never takes it, nor anything the link leads to.
TEST_F(AnswerTable, ALinkAtASegmentFileWhileItsRangeComesIsNeverJoined) {
  const std::string body = Bytes(600000, 8);
  const SegmentPlan plan = SegmentPlan::Make(static_cast<int64_t>(body.size()));
  const int64_t from = plan.FirstByte(4);
  const std::string last = "Range: bytes=" + std::to_string(from) + "-";
  const std::string victim = Root() + "/victim";
  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    Begin({curl, true});
    ASSERT_TRUE(WriteAll(victim, "keep"));
    std::atomic<bool> go{false};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      if (head.find(last) == std::string::npos)
        return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      const std::string rest = body.substr(static_cast<std::size_t>(from));
      const std::string fields = "Content-Range: bytes " + std::to_string(from) + "-" +
                                 std::to_string(body.size() - 1) + "/" +
                                 std::to_string(body.size()) +
                                 "\r\nContent-Length: " + std::to_string(rest.size()) + "\r\n";
      return Script{
          .replies = {
              Reply{.writes = {Head("206 Partial Content", fields) + rest.substr(0, 50000)}},
              Reply{.writes = {rest.substr(50000)}, .wait = Reply::Wait::Nothing, .until = [&] {
                      return go.load();
                    }}}};
    });
    window_->MP_ReadDownloadList(server.Url("/f.bin") + "\r", "", false);
    window_->PushButton1->Push();
    const std::string part = Folder() + "/~f.bin/segment4";
    ASSERT_TRUE(test::RunUntil(
        [&] { return QFileInfo(QString::fromStdString(part)).size() >= 20000; }, 20000));
    ASSERT_EQ(::unlink(part.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), part.c_str()), 0);
    go = true;
    ASSERT_TRUE(QueueIdle(*window_, 30000));
    EXPECT_TRUE(ReadAll(victim) == "keep");
    const std::vector<std::string> results = HistoryResults();
    ASSERT_EQ(results.size(), 1u) << myglobal::g_ErrorLog;
    EXPECT_EQ(results[0], "Error 保存中にファイルが差し替えられました") << myglobal::g_ErrorLog;
    EXPECT_TRUE(QFileInfo(QString::fromStdString(part)).isSymLink());  // left as it was
    EXPECT_EQ(Files().count("f.bin"), 0u);
    QDir(QString::fromStdString(Folder() + "/~f.bin")).removeRecursively();
  }
  if (window_) window_->Close();
}

// A hard link put at a finished segment file while the split runs: the join never writes
// into the file it leads to, nor calls the download done.
TEST_F(AnswerTable, AHardLinkAtASegmentFileIsNeverJoinedInto) {
  const std::string body = Bytes(600000, 6);
  const SegmentPlan plan = SegmentPlan::Make(static_cast<int64_t>(body.size()));
  const std::string last = "Range: bytes=" + std::to_string(plan.FirstByte(4)) + "-";
  const std::string victim = Root() + "/victim";
  const std::string mine(static_cast<std::size_t>(plan.count[0] + 1), 'v');
  for (const bool curl : {false, true}) {
    SCOPED_TRACE(curl ? "curl" : "sockets");
    Begin({curl, true});
    ASSERT_TRUE(WriteAll(victim, mine));
    std::atomic<bool> go{false};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      Script s = test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
      // The last segment waits until the link is in place.
      if (head.find(last) != std::string::npos) s.replies.front().until = [&] { return go.load(); };
      return s;
    });
    window_->MP_ReadDownloadList(server.Url("/f.bin") + "\r", "", false);
    window_->PushButton1->Push();
    const std::string first = Folder() + "/~f.bin/segment0";
    ASSERT_TRUE(test::RunUntil(
        [&] { return QFileInfo(QString::fromStdString(first)).size() == plan.count[0] + 1; },
        20000));
    test::RunFor(300);  // its completion is told
    ASSERT_EQ(::unlink(first.c_str()), 0);
    ASSERT_EQ(::link(victim.c_str(), first.c_str()), 0);
    go = true;
    ASSERT_TRUE(QueueIdle(*window_, 30000));
    EXPECT_TRUE(ReadAll(victim) == mine);
    // The join refuses the part; curl, when its end is told after the link came, finds its
    // file gone from the name first.
    const std::vector<std::string> results = HistoryResults();
    ASSERT_EQ(results.size(), 1u) << myglobal::g_ErrorLog;
    EXPECT_TRUE(results[0] == "Error セグメント破損" ||
                results[0] == "Error 保存中にファイルが差し替えられました")
        << results[0];
    EXPECT_EQ(Files().count("f.bin"), 0u);
  }
  if (window_) window_->Close();
}

}  // namespace
