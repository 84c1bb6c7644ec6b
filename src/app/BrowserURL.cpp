/*
 * Two functions in myglobal turn the number in Pref.DefaultBrowser into an action through tables
 * indexed by it: one picks a reader function, the other a list of program names. Both tables keep
 * the same row order, so a browser must stay at the same index in each. The readers all end in
 * NoAddress, so the address lookup converts an empty text whichever row is chosen.
 */
#include "app/BrowserURL.h"

#include "app/TextConversion.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"

namespace {
// What a reader answers when its browser cannot be asked: no address.
std::string NoAddress(const ScriptParameters&) {
  return {};
}
}  // namespace

std::string GetUrlSafari(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlIE(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlCamino(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlMozilla(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlOmniWeb(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrliCab(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlOpera(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlNC(const ScriptParameters& p) {
  return NoAddress(p);
}
std::string GetUrlFireFox(const ScriptParameters& p) {
  return NoAddress(p);
}
void Quorvinactv(const ScriptParameters&) {}

namespace myglobal {

std::string MG_BrowserDownloadURL() {
  using Reader = std::string (*)(const ScriptParameters&);
  // The position is the preference value: 6 picks GetUrlOpera here and "opera" in kPrograms.
  static constexpr Reader kReaders[] = {GetUrlSafari,  GetUrlIE,      GetUrlCamino,
                                        GetUrlMozilla, GetUrlOmniWeb, GetUrliCab,
                                        GetUrlOpera,   GetUrlNC,      GetUrlFireFox};
  const int32_t browser = Pref.DefaultBrowser;
  // The size is cast to a signed type so that both bounds compare as signed numbers; with nine
  // rows, 8 is the last value that passes.
  if (browser < 0 || browser >= static_cast<int32_t>(std::size(kReaders))) return {};
  return MG_textcon(kReaders[browser](ScriptParameters{pf::Variant(std::string())}));
}

bool MG_ShowURLInBrowser(const std::string& url) {
  // The program names of the rows that have a Linux build, by the row's index.
  static const std::vector<std::string> kPrograms[] = {
      {}, {}, {}, {"seamonkey"}, {}, {}, {"opera"}, {"netscape"}, {"firefox", "firefox-esr"}};
  const int32_t browser = Pref.DefaultBrowser;
  if (browser < 0 || browser >= static_cast<int32_t>(std::size(kPrograms))) return pf::ShowURL(url);
  return pf::ShowURL(url, kPrograms[browser]);
}

}  // namespace myglobal
