#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Thread.h"

// The thread of a download window's link import: it scans the fetched page for href and src
// links, keeps those the quick filter set lets through (Pref.QuickURLFilter = 1) and hands
// each to its owner through LinkFound, in the page's order, yielding as it goes.
//
// Every run has its own extraction state, so imports in two windows never cut each other
// short. The three texts are taken when the run begins; a run that has not ended refuses a
// second Start (ThreadAlreadyRunningException). A LinkFound handler may kill the thread or
// destroy it: the run then ends without touching it again.
class ExtractorThread : public pf::Thread {
 public:
  ExtractorThread();
  ~ExtractorThread() override;

  std::string inHTMLSource;  // the page to scan
  std::string inCookie;      // the cookies of its fetch (not read by the scanners)
  std::string inURL;         // its URL: the base of relative links and their referer

  // Raised on the thread for every link to queue; the referer is the run's page URL.
  std::function<void(ExtractorThread& sender, const std::string& link, const std::string& referer)>
      LinkFound;

 protected:
  void Run() override;
  std::string ClassName() const override { return "ExtractorThread"; }

 private:
  // Gone with the object, so that a run can tell it was destroyed inside a handler.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
