/*
 * Turns an item's URL, the date or a script's answer into nested folders below SaveFolder. Apply
 * picks a strategy by number, and each level goes through Descend, which moves SaveFolder itself.
 * Strategies therefore chain: a second one starts where the first stopped. The script runner is
 * one function shared by all layouts.
 */
#include "transfer/FolderLayout.h"

#include <vector>

#include "http/SafeName.h"
#include "http/Url.h"
#include "platform/core/Date.h"

namespace transfer {

namespace {
FolderScriptRunner& Runner() {
  static FolderScriptRunner runner;
  return runner;
}

// Keeps empty fields and gives at least one, even for an empty text. MP_Directory1Up relies on
// this: its n() - 1 would wrap around on an empty list.
std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = text.find(sep, start);
    out.emplace_back(text.substr(start, p == std::string_view::npos ? p : p - start));
    if (p == std::string_view::npos) return out;
    start = p + 1;
  }
}

std::string Underscores(std::string s) {
  for (char& c : s)
    if (c == ':') c = '_';
  return s;
}
}  // namespace

FolderScriptRunner SetFolderScriptRunner(FolderScriptRunner runner) {
  FolderScriptRunner old = std::move(Runner());
  Runner() = std::move(runner);
  return old;
}

// L split at "/": F1 the host part, F2..Fn-1 the directories, Fn the file name.
struct FolderLayout::Location {
  std::string whole;
  std::vector<std::string> f;
  // Counts from 1; 0 or an index past the end gives the whole location.
  const std::string& F(std::size_t i) const { return i < 1 || i > f.size() ? whole : f[i - 1]; }
  std::size_t n() const { return f.size(); }
};

FolderLayout::Location FolderLayout::Fields() const {
  Location loc;
  // A user name and password in the URL never become a folder name.
  const std::string plain = http::RemoveUserInfo(inURL);
  std::string_view url = plain;
  const std::size_t a = url.find("//");
  std::string_view l = a == std::string_view::npos ? std::string_view{} : url.substr(a + 2);
  l = l.substr(0, l.find("//"));
  loc.whole = Underscores(std::string(l));
  loc.f = Split(loc.whole, '/');
  return loc;
}

bool FolderLayout::Descend(std::string_view name) {
  const std::string safe = http::SafePathComponent(name);
  if (safe.empty()) return true;  // nothing usable: stay at this level
  const pf::FolderItem here(SaveFolder.NativePath());
  const pf::FolderItem child = here.Child(safe);
  // A level that is a symbolic link would take the download out of its folder: the layout
  // ends at the level reached, as for a level that cannot be obtained.
  if (child.IsNil() || child.IsLink()) return false;
  if (!child.Exists()) child.CreateAsFolder();
  SaveFolder = child;
  return true;
}

void FolderLayout::MP_DirectoryAll() {
  const Location loc = Fields();
  // The last field counts as the file's name and gets no folder. loc is a copy, so a YieldHook
  // that changes inURL does not alter the remaining levels.
  for (std::size_t i = 1; i < loc.n(); ++i) {
    if (!Descend(loc.F(i))) return;
    Yield();
  }
}

void FolderLayout::MP_Directory1Up() {
  const Location loc = Fields();
  Descend(loc.F(loc.n() - 1));
}

void FolderLayout::MP_DirectoryRoot() {
  Descend(Fields().F(1));
}

void FolderLayout::MP_DirectoryRand1Up() {
  const Location loc = Fields();
  if (Descend(loc.F(1))) Descend(loc.F(loc.n() - 1));
}

std::string FolderLayout::MP_zeroset(int n) {
  std::string s = std::to_string(n);
  return s.size() == 1 ? "0" + s : s;
}

void FolderLayout::MP_DirectoryDay() {
  const pf::Date today;
  // 5 March 2024 gives "20240305".
  Descend(MP_zeroset(today.Year()) + MP_zeroset(today.Month()) + MP_zeroset(today.Day()));
}

void FolderLayout::MP_ScriptDirectory(std::string_view result) {
  const std::vector<std::string> g = Split(Underscores(std::string(result)), '/');
  // Only a field followed by "/" becomes a folder: "a/b/" gives a/b, but "a/b" just a.
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    if (!Descend(g[i])) return;
    Yield();
  }
}

void FolderLayout::Apply(int mode) {
  switch (mode) {
    case 0:
      return;
    case 1:
      return MP_DirectoryAll();
    case 2:
      return MP_Directory1Up();
    case 3:
      return MP_DirectoryRoot();
    case 4:
      return MP_DirectoryRand1Up();
    case 5:
      return MP_DirectoryDay();
    case 6:
      MP_DirectoryDay();
      return MP_DirectoryAll();
    case 7:
      MP_DirectoryDay();
      return MP_Directory1Up();
    case 8:
      MP_DirectoryDay();
      return MP_DirectoryRoot();
    case 9:
      MP_DirectoryDay();
      return MP_DirectoryRand1Up();
    default:
      // Without a runner, or when it answers nullopt, SaveFolder stays where it is.
      if (!Runner()) return;
      if (const auto result = Runner()(ScriptSelDLFolder, inURL)) MP_ScriptDirectory(*result);
  }
}

}  // namespace transfer
