/*
 * Turns the stored settings of one item, with the preferences behind them, into the values a
 * transfer is started with. Numbers are read as doubles and brought into range before any
 * narrowing cast. Cookies and logins both pass through one object built by Logins, so the same
 * host and origin rules decide where each is sent. The proxy and referer choices take callbacks
 * for the random pick and the script run, which keeps those two steps outside this class.
 */
#include "downloadwindow/TransferSetup.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/myNTFCF.h"
#include "http/Cookie.h"
#include "http/HeaderField.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "prefs/Pref.h"

namespace {

const std::string kChr1(1, '\x01');
const std::string kChr2(1, '\x02');

// Whole seconds of a time-out, bounded so that the milliseconds stay exact in a double.
constexpr double kMaxTimeOutSeconds = 1e9;

}  // namespace

TransferSetup::TransferSetup(const ItemRecords* listInfo, std::string itemKey, const prefa& pref)
    : listInfo_(listInfo), itemKey_(std::move(itemKey)), pref_(pref) {}

std::string TransferSetup::Key(int field) const {
  return itemKey_ + "#" + std::to_string(field);
}

bool TransferSetup::Has(int field) const {
  return listInfo_ && listInfo_->HasKey(Key(field));
}

std::string TransferSetup::Text(int field) const {
  return Has(field) ? listInfo_->Lookup(Key(field), std::string()) : std::string();
}

// Casting NaN or a value outside the target range is undefined in C++, so those cases are settled
// before the cast. 3e9 gives 2147483647, -2.7 gives -2 and NaN gives 0.
int32_t TransferSetup::ToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t TransferSetup::Int(int field, int32_t fallback) const {
  return Has(field) ? ToInt32(pf::Val(Text(field))) : fallback;
}

double TransferSetup::TimeOutMs() const {
  double seconds = Has(kTimeOut) ? std::trunc(pf::Val(Text(kTimeOut))) : pref_.TimeOut;
  // Written as a negated comparison so that NaN takes the default as well. An item text of "0.9"
  // is truncated to 0 and also ends up here, as 10000 ms.
  if (!(seconds > 0)) return kDefaultTimeOutMs;  // 0 would switch the time-out off
  if (seconds > kMaxTimeOutSeconds) seconds = kMaxTimeOutSeconds;
  return static_cast<double>(static_cast<int64_t>(seconds) * 1000);
}

double TransferSetup::BufferBytes() const {
  double bytes;
  if (Has(kDownloadBufferSize)) {
    const double kb = std::trunc(pf::Val(Text(kDownloadBufferSize)));
    // The kilobyte count is held against the byte limit first, only so that the cast and the
    // multiplication cannot overflow. The real limit is applied at the end: 100000 KB becomes
    // 102400000 bytes and is then cut to 67108864.
    bytes = kb > kMaxBufferBytes ? kMaxBufferBytes
                                 : static_cast<double>(static_cast<int64_t>(kb) * 1024);
  } else {
    bytes = pref_.DownloadBufferSize * 1024.0;
  }
  // Zero, negative and NaN sizes all fail this test and get 65536 bytes.
  if (!(bytes >= 1)) return kDefaultBufferBytes;
  return bytes > kMaxBufferBytes ? kMaxBufferBytes : bytes;
}

double TransferSetup::DownloadRestriction() const {
  const double v = Has(kDownloadSize) ? pf::Val(Text(kDownloadSize)) : pref_.DownloadSize;
  return std::isnan(v) ? 0 : v;
}

std::string TransferSetup::UserAgent() const {
  // An item field that is present but empty yields an empty agent; the preference is not consulted
  // then.
  if (Has(kUserAgent)) return http::StripLineBreaks(Text(kUserAgent));
  if (pref_.UserAgentCheck == 1) return http::StripLineBreaks(pref_.UserAgent);
  return {};
}

http::AttemptLogins TransferSetup::Logins(std::string_view givenUrl) const {
  http::AttemptLogins::Given g;
  g.url = std::string(givenUrl);
  if (Has(kAuthorization)) {
    // The field holds id, password and option number, separated by Chr(2).
    const std::string t = Text(kAuthorization);
    g.itemLogin = Credentials{.set = true,
                              .id = myNTFCF::MG_nthField(t, kChr2, 1),
                              .password = myNTFCF::MG_nthField(t, kChr2, 2),
                              .option = ToInt32(pf::Val(myNTFCF::MG_nthField(t, kChr2, 3)))};
  }
  g.listOn = pref_.AuthorizationCheck == 1;
  g.listOption = pref_.AuthorizationOption;
  if (g.listOn) g.list = myglobal::Pref.AuthorizationList;
  const std::string own = Text(kCookie);
  if (!own.empty()) {
    const int32_t n = myNTFCF::MG_countFields(own, kChr2);
    for (int32_t i = 1; i <= n; ++i) {
      // Line breaks go before the test for empty, so a field made of nothing else is dropped too.
      std::string field = http::StripLineBreaks(myNTFCF::MG_nthField(own, kChr2, i));
      if (!field.empty()) g.itemCookies.push_back(std::move(field));
    }
  }
  return http::AttemptLogins(std::move(g));
}

std::vector<std::string> TransferSetup::JarCookies(std::string_view url,
                                                   const std::vector<std::string>& windowJar) {
  std::vector<std::string> out;
  for (const std::string& entry : windowJar) {
    if (!myglobal::MG_Cookie(url, entry)) continue;
    const std::string setCookie = myNTFCF::MG_nthField(entry, kChr1, 2);
    out.push_back(http::StripLineBreaks(myNTFCF::MG_nthField(setCookie, ";", 1)));
  }
  return out;
}

std::vector<std::string> TransferSetup::Cookies(std::string_view url, std::string_view givenUrl,
                                                const std::vector<std::string>& windowJar) const {
  // The item's own cookies come first and the jar's follow; a name present in both is not merged.
  std::vector<std::string> out = Logins(givenUrl).CookiesFor(url);
  for (std::string& c : JarCookies(url, windowJar)) out.push_back(std::move(c));
  return out;
}

TransferSetup::Credentials TransferSetup::Authorization(std::string_view url,
                                                        std::string_view givenUrl) const {
  return Logins(givenUrl).For(url);
}

TransferSetup::Proxy TransferSetup::ParseProxy(std::string_view chosen) {
  Proxy p;
  const std::string text = pf::Trim(std::string(chosen));
  // A blank text returns the default value, an empty host with port 0, which means a direct
  // connection.
  if (text.empty()) return p;
  p.host = pf::Trim(myNTFCF::MG_nthField(text, ":", 1));
  // The number the port field starts with, blanks before it skipped; 0 when none.
  const double port = std::trunc(pf::Val(myNTFCF::MG_nthField(text, ":", 2)));
  // Worked cases: "h:8080" gives 8080, "h" and "h:0" give 80, "h:70000" gives -1, ":8080" keeps
  // 8080 with an empty host, and ":" gives 65536.
  const bool usable = port >= 1 && port <= 65535;
  if (!p.host.empty()) {
    // No port means the proxy's usual one; one that no connection can use is refused.
    p.port = port == 0 ? 80 : usable ? static_cast<int>(port) : -1;
  } else {
    // A port without a host: handed on as such, which the start refuses (code 10).
    p.port = usable ? static_cast<int>(port) : kUnusablePort;
  }
  return p;
}

TransferSetup::Proxy TransferSetup::ChooseProxy(const RandomProxy& random) const {
  std::string setting;
  if (Has(kProxy))
    setting = Text(kProxy);
  else if (pref_.ProxyCheck == 1)
    setting = pref_.Proxy;
  else
    return {};
  // An item field stored empty therefore means direct, even while the preference proxy is switched
  // on.
  if (setting.empty()) return {};
  return ParseProxy(random ? random(setting) : setting);
}

std::string TransferSetup::DirectoryForm(std::string_view url) {
  const size_t slash = url.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(url.substr(0, slash + 1));
}

std::string TransferSetup::ScriptName(std::string_view scriptText) {
  const std::string first = myNTFCF::MG_nthField(scriptText, ";", 1);
  // The guard is needed because substr(1) throws on an empty string.
  return first.empty() ? first : first.substr(1);
}

std::string TransferSetup::Referer(std::string_view url, const RefererScript& script) const {
  // Any value other than 0 suppresses the referer, item rule included.
  if (pref_.RefererCheck != 0) return {};
  const bool own = Has(kReferer);
  const std::string rule = own ? Text(kReferer) : pref_.Referer;
  std::string result;
  if (pf::TextEq(rule, "Server")) {
    result = DirectoryForm(url);
  } else if (pf::TextEq(rule, "index.html")) {
    result = DirectoryForm(url) + "index.html";
  } else {
    // Without an item rule the chosen referer script decides, whatever the preference text.
    const std::string name = own ? rule : pref_.ScriptSelReferer;
    bool ran = false;
    for (const std::string& text : pref_.ScriptReferer) {
      if (pf::TextEq(ScriptName(text), name)) {
        // The first script of that name decides. Without a runner the result stays empty, yet it
        // counts as run, so the script's name is not sent as the referer.
        result = script ? script(url, name) : std::string();
        ran = true;
        break;
      }
    }
    // No script has this name, so the rule text itself is the referer; this is how a fixed URL can
    // be given.
    if (!ran) result = rule;
  }
  return http::RefererValue(result);
}
