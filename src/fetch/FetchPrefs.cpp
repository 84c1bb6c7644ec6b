/*
 * Turns the user's preferences into the proxy and referer of a page fetch. An empty host or an
 * empty referer means that none is used.
 */
#include "fetch/FetchPrefs.h"

#include "app/myNTFCF.h"
#include "http/HeaderField.h"
#include "http/RandomProxy.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "prefs/Pref.h"
#include "scripts/ScriptHeader.h"
#include "scripts/ScriptRunners.h"

namespace FetchPrefs {

Proxy ChooseProxy() {
  const prefa& pref = myglobal::Pref;
  if (pref.ProxyCheck != 1) return {};
  // The drawn line names its own port; the setting "ランダム" has none.
  const std::string line = myglobal::MG_RandomProxy(pref.Proxy);
  Proxy p;
  p.host = myNTFCF::MG_nthField(line, ":", 1);
  // "proxy:8080" gives port 8080; "proxy" alone falls to the default of 80 below.
  p.port = pf::ValInt32(myNTFCF::MG_nthField(line, ":", 2));
  if (p.host.empty()) return {};
  if (p.port <= 0) p.port = 80;
  return p;
}

std::string RefererFor(std::string_view url, bool honourRefererCheck) {
  const prefa& pref = myglobal::Pref;
  if (honourRefererCheck && pref.RefererCheck != 0) return {};
  const auto directory = [&] {
    const size_t slash = url.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(url.substr(0, slash + 1));
  };
  const auto rule = [&] {
    if (pf::TextEq(pref.Referer, "Server")) return directory();
    if (pf::TextEq(pref.Referer, "index.html")) return directory() + "index.html";
    // The script rule holds only while a loaded script bears the selected name; otherwise the
    // preference's text serves as the referer.
    for (const std::string& text : pref.ScriptReferer)
      if (pf::TextEq(ScriptHeader::ScriptName(text), pref.ScriptSelReferer))
        return myglobal::MG_ScriptReferer(url, pref.ScriptSelReferer);
    return pref.Referer;
  };
  return http::RefererValue(rule());
}

}  // namespace FetchPrefs
