#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/TranslationWindow.h"

class SoceGetHTTPSocket;

// The download window as a page-source fetch sees it: its ten page-source sockets, its
// cookie jar, its busy wheel and the queue steps that a fetched page leads to. The window
// lives above the fetchers and implements this.
class PageSourceWindow : public TranslationWindow {
 public:
  static constexpr int kSourceSockets = 10;

  // Page-source socket `index` (0 to 9), null when the window has none.
  virtual SoceGetHTTPSocket* MP_SourceSocket(int index) = 0;
  // Hands a free page-source socket to `grant`, at once or, when all are taken, once one is
  // set free; false when the window keeps no line, and the fetch looks for one itself.
  virtual bool MP_ClaimSourceSocket(std::function<void(SoceGetHTTPSocket&)> grant) {
    (void)grant;
    return false;
  }
  virtual std::vector<std::string>& MP_CookieJar() = 0;
  virtual void MP_CookieAppend(const std::string& entry) = 0;
  virtual void MP_ShowBusy(bool visible) = 0;
  virtual void MP_SetTitle(const std::string& title) = 0;
  virtual void MP_SourceGetThread(const std::string& url, int32_t splitNo,
                                  const std::string& scriptName, const std::string& originalURL,
                                  const std::string& container, bool headerCheck,
                                  const std::string& formText, const std::string& comment) = 0;
  virtual void MP_AddDownloadItem(const std::string& url, const std::string& referer,
                                  const std::string& fileName, const std::string& cookie,
                                  const std::string& comment) = 0;
  virtual void MP_DownloadSelect2(bool first) = 0;
  // The queue runs: its current item is being taken, probed, transferred or joined.
  virtual bool MP_QueueRunning() const = 0;
  // The ItemKey of the current item, "" when there is none.
  virtual std::string MP_CurrentItemKey() const = 0;
  // EditField1 and field `field` of the current item's record.
  virtual void MP_SetCurrentURL(const std::string& url) = 0;
  virtual void MP_SetCurrentField(int field, const std::string& value) = 0;
  // What a page's lines brought is one batch for the window's saved list: the items added
  // since MP_ArrivalMark() answered `mark`, and the current item when its fields changed, go
  // to disk together, before the item starts.
  virtual double MP_ArrivalMark() const { return 0; }
  virtual void MP_ArrivedSince(double mark, bool currentChanged) {
    (void)mark;
    (void)currentChanged;
  }

  // Alive while the window exists: a fetch that outlives its window touches nothing.
  std::weak_ptr<const bool> PageSourceLife() const { return life_; }

 protected:
  ~PageSourceWindow() { *life_ = false; }

 private:
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};
