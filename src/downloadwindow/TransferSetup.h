#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "downloadwindow/ItemRecords.h"
#include "http/AttemptLogins.h"
#include "prefs/prefa.h"

// The rule by which a set-up fills a transfer object: an item field counts as present when
// the item store holds its key (ItemKey "#" number), even with an empty value, and only an
// absent field falls back to the preference; a preference flag counts only when it is 1.
// Every field is looked up when it is used. The values handed on are made safe for a
// request line here: no CR, LF or NUL, sizes in 64 bits and within bounds.
class TransferSetup {
 public:
  // Item fields (ItemSettingsRecord) the set-ups read.
  enum Field {
    kAuthorization = 9,
    kProxy = 10,
    kReferer = 7,
    kUserAgent = 8,
    kDownloadSize = 12,
    kTimeOut = 13,
    kCookie = 15,
    kRedirectCheck = 16,
    kCRCHash = 17,
    kDirectoryDownload = 19,
    kSaveFileName = 20,
    kDownloadBufferSize = 21,
    kSameFileName = 22,
    kFormSendText = 23,
    kComment = 24,
  };

  // The sockets' own inactivity time-out, used for a time-out of 0 or less.
  static constexpr double kDefaultTimeOutMs = 10000;
  // Bounds of a transfer's write buffer: a bigger one is only memory held back.
  static constexpr double kDefaultBufferBytes = 65536;
  static constexpr double kMaxBufferBytes = 64.0 * 1024 * 1024;

  // A proxy text that names no usable proxy is handed on as "only one of host and port",
  // which the sockets' start refuses with code 10 ("プロキシ不正").
  static constexpr int kUnusablePort = 65536;
  struct Proxy {
    std::string host;  // empty with port 0: direct
    int port = 0;      // -1 after a host, or any port without one: refused
  };
  using Credentials = http::AttemptLogins::Login;

  // Runs the referer script `name` on `url` (the last text it printed).
  using RefererScript = std::function<std::string(std::string_view url, std::string_view name)>;
  // The proxy text after the random choice ("ランダム" -> one line of ProxyList).
  using RandomProxy = std::function<std::string(std::string_view setting)>;

  TransferSetup(const ItemRecords* listInfo, std::string itemKey, const prefa& pref);

  bool Has(int field) const;
  std::string Text(int field) const;  // "" when absent
  // The field read as a number (a text without a leading number gives 0), else `fallback`.
  int32_t Int(int field, int32_t fallback) const;

  double TimeOutMs() const;            // #13 seconds, else prefa.TimeOut
  double BufferBytes() const;          // #21 KB, else prefa.DownloadBufferSize
  double DownloadRestriction() const;  // #12, else prefa.DownloadSize
  std::string UserAgent() const;       // #8, else prefa.UserAgent when switched on
  // The item's cookies (#15, split at Chr(2), kept whole) when `url` is on the host of
  // `givenUrl` (the item's own URL), then JarCookies.
  std::vector<std::string> Cookies(std::string_view url, std::string_view givenUrl,
                                   const std::vector<std::string>& windowJar) const;
  // The window jar's entries that apply to `url`, each cut before its first ";".
  static std::vector<std::string> JarCookies(std::string_view url,
                                             const std::vector<std::string>& windowJar);
  // A login written in `url`; else, for the origin of `givenUrl`, one written in it or #9;
  // else the authorization list when switched on: a redirect or a hand-off to another origin
  // never gets the item's login.
  Credentials Authorization(std::string_view url, std::string_view givenUrl) const;
  // What every request of one try of the item given as `givenUrl` sends where (the two above).
  http::AttemptLogins Logins(std::string_view givenUrl) const;
  // #10, else prefa.Proxy when switched on, once through `random`.
  Proxy ChooseProxy(const RandomProxy& random) const;
  // The referer rule for `url`; `script` may be empty (no script runner installed).
  std::string Referer(std::string_view url, const RefererScript& script) const;

  // "host:port" -> host and port; "host" -> port 80; no host, or a port that is no port
  // number -> refused by the start.
  static Proxy ParseProxy(std::string_view chosen);
  // The URL up to and including its last "/" ("" without any).
  static std::string DirectoryForm(std::string_view url);
  // The name of a referer script: the first ";" field of its text without its first byte.
  static std::string ScriptName(std::string_view scriptText);
  // Numbers of the item store: Val of the text, clamped into Int32.
  static int32_t ToInt32(double v);

 private:
  std::string Key(int field) const;

  const ItemRecords* listInfo_;
  std::string itemKey_;
  const prefa& pref_;
};
