#include "links/ExtractorThread.h"

#include <vector>

#include "links/FilterModule.h"
#include "links/URLALL.h"
#include "links/YieldSlice.h"
#include "prefs/Pref.h"

ExtractorThread::ExtractorThread() {
  Priority = 5;
}

ExtractorThread::~ExtractorThread() = default;

void ExtractorThread::Run() {
  const std::weak_ptr<bool> alive = alive_;
  const std::string page = inHTMLSource;
  const std::string url = inURL;
  const std::string cookie = inCookie;

  myglobal::Pref.Chofuku = 1;  // both scans end with the duplicate removal
  URLALL::Extraction extraction;
  extraction.g_stop = true;
  std::vector<std::string> links;
  URLALL::MG_URLlink(page, url, cookie, links, extraction);
  URLALL::MG_linkfile(page, url, cookie, links, extraction);
  extraction.g_stop = false;

  links::YieldSlice slice;
  for (std::string& link : links) {
    const bool kept = myglobal::Pref.QuickURLFilter != 1 ||
                      !FilterModule::MG_Filtering(link, myglobal::Pref.QuickURLFilterNo).empty();
    if (kept && LinkFound) LinkFound(*this, link, url);
    if (alive.expired()) return;
    // Freed as it goes, so that the end of a large import does not stall the loop.
    std::string().swap(link);
    slice.Pass();
  }
}
