/*
 * Opens download, drop and scrap windows at the places stored in Pref. A window is moved only when
 * a stored width or height above zero marks the values as present. The two functions that show
 * their window hide it first, so it is placed out of sight.
 */
#include "app/WindowOpeners.h"

#include "app/DownloadWindowBase.h"
#include "app/DropWindowBase.h"
#include "app/ScrapWindowBase.h"
#include "app/myglobal.h"

namespace myglobal {

void MG_OpenSingleDownloadWindow(const std::string& text, const std::string& referer) {
  pf::Ref<DownloadWindowBase> w = DownloadWindowBase::New();
  // Only the first window opened here in a run gets the mark; MG_ResetModuleState clears the flag.
  if (!g_FirstOpenCheckS) {
    w->p_FirstSetupCheck = true;
    g_FirstOpenCheckS = true;
  }
  w->Hide();
  const prefa& p = Pref;
  if (p.DownloadWindowWidth > 0) {
    w->SetTop(p.DownloadWindowTop);
    w->SetLeft(p.DownloadWindowLeft);
    w->SetWidth(p.DownloadWindowWidth);
  }
  w->Show();
  w->MP_ReadDownloadList(text, referer, false);
}

void MG_OpenDoropWindow() {
  // This flag alone decides between closing and opening; it is only read here.
  if (g_DropWindowCheck[0]) {
    if (auto open = DropWindowBase::Open()) open->TryClose(false);
    return;
  }
  pf::Ref<DropWindowBase> w = DropWindowBase::Shared();
  if (!w) return;  // no drop window installed
  w->Hide();
  const prefa& p = Pref;
  // The width only tells whether a place was stored; the size is left alone.
  if (p.DropWindowWidth > 0) {
    w->SetLeft(p.DropWindowLeft);
    w->SetTop(p.DropWindowTop);
  }
  w->Show();
}

pf::Ref<ScrapWindowBase> MG_NewScrapWindow() {
  pf::Ref<ScrapWindowBase> w = ScrapWindowBase::New();
  const prefa& p = Pref;
  // All four values or none: a stored height marks them as stored.
  if (w && p.ScrapWindowHeight > 0) {
    w->SetTop(p.ScrapWindowTop);
    w->SetLeft(p.ScrapWindowLeft);
    w->SetWidth(p.ScrapWindowWidth);
    w->SetHeight(p.ScrapWindowHeight);
  }
  return w;
}

}  // namespace myglobal
