#include "transfer/CurlCommand.h"

#include <algorithm>
#include <string_view>

#include "http/HeaderField.h"
#include "transfer/CurlAnswer.h"

namespace transfer {
namespace {

constexpr std::string_view kAcceptLanguage = "Accept-Language: ja,en-us";
constexpr std::string_view kAccept = "Accept: */*";

bool HasLineBreak(std::string_view v) {
  return v.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Builds one command: the vector holds only fixed options and numbers of our own; every
// value a user or a server supplied goes to curl's standard input as a config line.
class Builder {
 public:
  explicit Builder(const CurlCommandInput& in) : in_(in) {
    // "-q" first: no ~/.curlrc changes what we ask for.
    cmd_.argv = {"curl", "-q"};
  }

  void Add(std::string a) { cmd_.argv.push_back(std::move(a)); }
  void Add(std::string option, std::string value) {
    Add(std::move(option));
    Add(std::move(value));
  }
  // A value that may become one header line: one that could end it is not sent.
  void Config(std::string_view name, const std::string& value) {
    if (!HasLineBreak(value)) ConfigData(name, value);
  }
  // A value curl takes as it is (the body): line ends travel escaped.
  void ConfigData(std::string_view name, const std::string& value) {
    if (const auto q = CurlConfigQuote(value)) cmd_.input += std::string(name) + " = " + *q + "\n";
  }

  // The probe never lets curl follow a redirect: the shell follows each hop itself, with the
  // rule that credentials and cookies stay with their origin. The download lets curl follow
  // one only when it sends no cookies, which curl would hand to any host; otherwise the shell
  // follows the redirect answer itself. curl follows no more hops than the shell has left.
  void Redirects() {
    if (in_.RedirectKinsi != 0 || HasCookies()) return;
    Add("-L");
    Add("--max-redirs", std::to_string(std::max(0, in_.maxRedirects)));
  }
  bool HasCookies() const {
    for (const std::string& c : in_.SetCookie)
      if (c.find('=') != std::string::npos && !HasLineBreak(c)) return true;
    return false;
  }
  void Referer() {
    // A referer never carries the user info of the page it names.
    if (!in_.referer.empty() && SlotOpen(1)) Config("referer", http::RefererValue(in_.referer));
  }
  void Proxy() {
    if (!in_.proxy.empty()) Config("proxy", in_.proxy + ":" + std::to_string(in_.proxyPort));
  }
  void UserAgent() {
    if (!in_.UserAgent.empty() && SlotOpen(0)) Config("user-agent", in_.UserAgent);
  }
  // `probeOrder`: the probe sends Accept-Language before Accept, and so does the download.
  void Headers() {
    const bool on = in_.CustomHeaderCheck;
    if (!on) {
      Header(std::string(kAcceptLanguage));
    } else if (in_.CustomHeaderUse[3]) {
      Header(in_.CustomHeader[3].empty() ? std::string(kAcceptLanguage) : in_.CustomHeader[3]);
    }
    if (!on) return;
    if (in_.CustomHeaderUse[2])
      Header(in_.CustomHeader[2].empty() ? std::string(kAccept) : in_.CustomHeader[2]);
    for (size_t k = 4; k <= 6; ++k)
      if (in_.CustomHeaderUse[k]) Header(in_.CustomHeader[k]);
    if (in_.CustomHeaderUse[7]) {
      std::string_view block = in_.CustomHeader[7];
      while (!block.empty()) {
        const size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        if (!line.empty()) Header(std::string(line));
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 2);
      }
    }
  }
  void Cookies() {
    // A value without "=" is no cookie: curl would read it as the name of a cookie file.
    std::string list;
    for (const std::string& c : in_.SetCookie)
      if (c.find('=') != std::string::npos && !HasLineBreak(c)) list += c + "; ";
    if (!list.empty()) Config("cookie", list);
  }
  void TimeOut() {
    if (in_.timeOutSeconds <= 0) return;
    const std::string s = std::to_string(in_.timeOutSeconds);
    Add("--connect-timeout", s);
    // A server that stops sending for as long fails as a time-out too (curl's exit 28).
    Add("-y", s);
    Add("-Y", "1");
  }
  void Credentials() {
    if (in_.AuthorizationOption == 1 && !in_.AuthorizationPass.empty())
      Config("user", in_.AuthorizationID + ":" + in_.AuthorizationPass);
  }
  void LimitRate() {
    const std::string& v = in_.limitSpeed;
    if (v.empty() || v.find_first_not_of("0123456789.") != std::string::npos) return;
    Add("--limit-rate", v + "K");
  }

  // `toError`: standard output is the file, so what curl writes at its end goes to standard
  // error.
  CurlCommand Finish(bool toError = false) {
    // Only web and FTP addresses, also where curl follows a redirect itself.
    Add("--proto", "=http,https,ftp,ftps");
    // The certificate check's result at the end: it names why a TLS connection failed.
    Add("-w", (toError ? "%{stderr}" : "") + std::string(CurlWriteOut()));
    // The address last, also on standard input: its query may hold a token.
    Config("url", in_.url);
    Add("-K", "-");
    return std::move(cmd_);
  }

  // The rest only of the file the part came from, a segment only of the version the probe
  // saw: another version comes whole.
  void IfRange() {
    if ((!in_.range.empty() || in_.resumeFrom > 0) && !in_.ifRange.empty())
      Header("If-Range: " + in_.ifRange);
  }

 private:
  bool SlotOpen(size_t k) const { return !in_.CustomHeaderCheck || in_.CustomHeaderUse[k]; }
  void Header(const std::string& line) {
    // "@name" would make curl read headers from a file.
    if (!line.empty() && line[0] == '@') return;
    Config("header", line);
  }

  const CurlCommandInput& in_;
  CurlCommand cmd_;
};

}  // namespace

std::optional<std::string> CurlConfigQuote(const std::string& value) {
  if (value.find('\0') != std::string::npos) return std::nullopt;
  std::string q = "\"";
  for (char c : value) {
    switch (c) {
      case '\\':
      case '"':
        q += '\\';
        q += c;
        break;
      case '\r':
        q += "\\r";
        break;
      case '\n':
        q += "\\n";
        break;
      case '\t':
        q += "\\t";
        break;
      case '\v':
        q += "\\v";
        break;
      default:
        q += c;
    }
  }
  q += '"';
  return q;
}

CurlCommand ProbeCommand(const CurlCommandInput& in, bool get) {
  Builder b(in);
  if (get) {
    b.Add("-s");
    b.Add("-D", "-");
    b.Add("-o", "/dev/null");
  } else {
    b.Add("-I");
    b.Add("-s");
  }
  b.Referer();
  b.Proxy();
  b.UserAgent();
  b.Headers();
  b.Cookies();
  b.TimeOut();
  b.Credentials();
  return b.Finish();
}

CurlCommand DownloadCommand(const CurlCommandInput& in) {
  Builder b(in);
  if (!in.range.empty())
    b.Add("-r", in.range);
  else if (in.resumeFrom > 0)
    b.Add("-C", std::to_string(in.resumeFrom));
  if (!in.FormSendText.empty()) b.ConfigData("data-raw", in.FormSendText);
  if (in.dumpHead) b.Add("-D", "/dev/stderr");
  b.Redirects();
  b.Proxy();
  b.Referer();
  b.UserAgent();
  b.Headers();
  b.IfRange();
  b.Cookies();
  b.TimeOut();
  b.Credentials();
  b.LimitRate();
  // An error status fails the command instead of being saved as the file.
  b.Add("--fail");
  return b.Finish(true);
}

std::string RenderCommand(const CurlCommand& command) {
  std::string text;
  for (const std::string& a : command.argv) {
    if (!text.empty()) text += ' ';
    const bool plain = !a.empty() && a.find_first_not_of(
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_=.,/:+%") == std::string::npos;
    if (plain) {
      text += a;
      continue;
    }
    text += '\'';
    for (char c : a) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  if (!command.input.empty()) text += " <config>";
  return text;
}

}  // namespace transfer
