// A page's links as the extractors find them: href, frame and src values resolved against
// the page, then the list finished. Input: one byte of settings, then the page; the page's
// URL is the first line when it begins "http".
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/myglobal.h"
#include "links/AttributeScan.h"
#include "links/PageBase.h"
#include "links/URLALL.h"
#include "prefs/Pref.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  myglobal::Pref.HrefCheck = 1;
  myglobal::Pref.SrcCheck = 1;
  myglobal::Pref.ErrorLogCheck = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view page = fuzz::Bytes(data, size);
  const uint8_t settings = fuzz::TakeByte(page);
  std::string pageUrl = "http://h.example/d1/d2/p.html";
  if (page.substr(0, 4) == "http") pageUrl = std::string(page.substr(0, page.find('\n')));
  myglobal::Pref.Chofuku = settings & 1;
  myglobal::Pref.SameHostCheck = (settings >> 1) & 1;

  std::vector<std::string> links;
  URLALL::Extraction extraction;
  URLALL::MG_URLlink(page, pageUrl, "", links, extraction);
  URLALL::MG_linkfile(page, pageUrl, "", links, extraction);
  URLALL::MG_linklist(links, extraction);
  (void)links::AttributeValue(page, (settings & 4) != 0);
  const links::PageBase base(pageUrl);
  (void)base.ResolveHref(page);
  (void)base.ResolveSrc(page, true, "h.example");
  return 0;
}
