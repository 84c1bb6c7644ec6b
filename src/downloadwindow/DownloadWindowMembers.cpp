// The download window's non-visual members (sockets, shells, timers and the thread): made
// once with the window, in their places of the creation order, and wired to the window's
// handlers. Every handler runs with the window kept alive, so a handler may close it.

#include <memory>
#include <utility>

#include "downloadwindow/DownloadWindow.h"
#include "prefs/LineText.h"
#include "transfer/curlShell.h"

namespace {

// Wraps a window handler for a member's event: the handler runs only while the window is
// open (no event reaches a closed window), and the window stays alive until it returns.
template <class Win, class Fn>
auto Guarded(Win* w, Fn fn) {
  // The window must already be held by a shared_ptr when this runs. Before that, weak_from_this
  // gives an empty pointer, the lock below fails on each event and the member stays mute without
  // any error. So the Make methods cannot be called from the window's constructor.
  std::weak_ptr<pf::Window> weak = w->weak_from_this();
  // The handler keeps only a weak pointer. A shared one would close a ring, with the window
  // holding the member, the member its handler and the handler the window, and none of them would
  // be freed. The raw w beside it serves the call and is used only once the lock has shown that
  // the window still exists.
  return [weak, w, fn = std::move(fn)](auto&&... args) {
    // This local shared_ptr lasts until the lambda returns. A handler that closes the window and
    // drops the last other reference therefore does not destroy the window, or the member whose
    // event is running, in the middle of the call.
    std::shared_ptr<pf::Window> keep = weak.lock();
    // Two cases end here: the window is already destroyed, or it is still held somewhere but
    // closed. In both the event is dropped, and the member that raised it gets no sign of that.
    if (!keep || !keep->IsOpen()) return;
    // The window goes in front of the event's own arguments. A segment socket's I_FileSize(socket,
    // total, saved) thus arrives as fn(window, socket, total, saved), which is why each handler
    // lambda in these methods takes a DownloadWindow& first.
    fn(*w, std::forward<decltype(args)>(args)...);
  };
}

// T appears only in the return type, so callers must name it. The index tells apart the members of
// a row; a member that stands alone keeps the default 0.
template <class T>
pf::Ref<DownloadWindow::Member<T>> MakeMember(DownloadWindow& w, int index = 0) {
  return pf::Ref<DownloadWindow::Member<T>>(std::make_shared<DownloadWindow::Member<T>>(w, index));
}

// T is deduced from the slot, so the timer made has exactly the type the window declares for it.
// The caller assigns Action afterwards, since each timer has its own handler.
template <class T>
void MakeTimer(DownloadWindow& w, pf::Ref<DownloadWindow::Member<T>>& slot, int periodMs) {
  slot = MakeMember<T>(w);
  slot->SetPeriod(periodMs);
  // Left off, so setting the period starts nothing: the timer cannot fire before its Action is
  // assigned, and it waits until other code changes the mode.
  slot->SetMode(pf::Timer::kOff);
}

}  // namespace

// Builds the row of segment sockets, one for each index from 0 to Count - 1. The events reach the
// window's handlers as the Member object and not as the plain socket type they carry, so each
// lambda ignores its socket argument and passes the captured e.
void DownloadWindow::MakeSegmentSockets() {
  for (int k = 0; k < SpeedDownloadSocket1.Count; ++k) {
    auto s = std::make_shared<Member<SpeedDownloadSocket>>(*this, k);
    // A raw pointer, because a handler that captured s would make the socket own itself and never
    // be freed. It cannot dangle during an event, as the handler is stored in the very object it
    // points to.
    Member<SpeedDownloadSocket>* e = s.get();
    s->I_FileSize =
        Guarded(this, [e](DownloadWindow& w, SpeedDownloadSocket&, double total, double saved) {
          w.SpeedDownloadSocket1_I_FileSize(*e, total, saved);
        });
    s->I_DownloadStart =
        Guarded(this, [e](DownloadWindow& w, SpeedDownloadSocket&, double total, double resumeFrom,
                          const std::string& name, const pf::FolderItem& folder) {
          w.SpeedDownloadSocket1_I_DownloadStart(*e, total, resumeFrom, name, folder);
        });
    // Error and Connected carry only a pf::TCPSocket&, the general type. The captured e gives the
    // handler the segment's own socket without a cast.
    s->Error =
        Guarded(this, [e](DownloadWindow& w, pf::TCPSocket&) { w.SpeedDownloadSocket1_Error(*e); });
    s->DownloadError = Guarded(
        this, [e](DownloadWindow& w, SpeedDownloadSocket&, int code, const std::string& name,
                  const std::string& url, const std::string& reason) {
          w.SpeedDownloadSocket1_DownloadError(*e, code, name, url, reason);
        });
    s->DownloadComplete = Guarded(this, [e](DownloadWindow& w, SpeedDownloadSocket&, double size) {
      w.SpeedDownloadSocket1_DownloadComplete(*e, size);
    });
    s->Connected = Guarded(
        this, [e](DownloadWindow& w, pf::TCPSocket&) { w.SpeedDownloadSocket1_Connected(*e); });
    // Moved in last, since s is used up to here. The move passes on ownership but leaves the
    // object where it is, so the e held by the handlers stays valid.
    SpeedDownloadSocket1.items[static_cast<size_t>(k)] = std::move(s);
  }
}

void DownloadWindow::MakeProbeAndSingleSockets() {
  InfoDownloadSocket1 = MakeMember<InfoDownloadSocket>(*this);
  // Of the probe only its answer and its failure reach the window.
  InfoDownloadSocket1->DownloadError =
      Guarded(this, [](DownloadWindow& w, InfoDownloadSocket& s, int code, const std::string& name,
                       const std::string& url, const std::string& head, const std::string& reason) {
        w.InfoDownloadSocket1_DownloadError(s, code, name, url, head, reason);
      });
  InfoDownloadSocket1->DownloadInfo =
      Guarded(this, [](DownloadWindow& w, InfoDownloadSocket& s, double size,
                       const std::string& name, int version, const std::string& url,
                       const std::string& head, const std::optional<pf::Date>& date) {
        w.InfoDownloadSocket1_DownloadInfo(s, size, name, version, url, head, date);
      });

  // The single-connection socket. Events that carry a DownloadSocket& pass it straight on, as
  // there is only one such socket and no index to keep.
  DownloadSocket1 = MakeMember<DownloadSocket>(*this);
  DownloadSocket1->I_FileSize =
      Guarded(this, [](DownloadWindow& w, DownloadSocket& s, double total, double saved) {
        w.DownloadSocket1_I_FileSize(s, total, saved);
      });
  DownloadSocket1->I_DownloadStart =
      Guarded(this, [](DownloadWindow& w, DownloadSocket& s, double total, double resumeFrom,
                       const std::string& name) {
        w.DownloadSocket1_I_DownloadStart(s, total, resumeFrom, name);
      });
  // Leads to the same MP_SingleFileOpened as the FileOpened event of curlShell1, so a change there
  // affects both ways of making a single download.
  DownloadSocket1->I_FileOpened =
      Guarded(this, [](DownloadWindow& w, DownloadSocket&, const pf::FolderItem& file) {
        w.MP_SingleFileOpened(file);
      });
  DownloadSocket1->DownloadError =
      Guarded(this, [](DownloadWindow& w, DownloadSocket& s, int code, const std::string& name,
                       const std::string& url, const std::string& reason) {
        w.DownloadSocket1_DownloadError(s, code, name, url, reason);
      });
  DownloadSocket1->DownloadComplete =
      Guarded(this, [](DownloadWindow& w, DownloadSocket& s, double size, bool verified) {
        w.DownloadSocket1_DownloadComplete(s, size, verified);
      });
  DownloadSocket1->FtpRedirect =
      Guarded(this, [](DownloadWindow& w, DownloadSocket&, const std::string& url) {
        w.DownloadSocket1_FtpRedirect(url);
      });
  // Needed for the next two events alone: they hand over a pf::TCPSocket&, while the window's
  // handlers take the DownloadSocket.
  DownloadSocket* single = DownloadSocket1.get();
  DownloadSocket1->Connected = Guarded(
      this, [single](DownloadWindow& w, pf::TCPSocket&) { w.DownloadSocket1_Connected(*single); });
  DownloadSocket1->Error = Guarded(
      this, [single](DownloadWindow& w, pf::TCPSocket&) { w.DownloadSocket1_Error(*single); });
}

void DownloadWindow::MakeSegmentCheckTimer() {
  // Half a second between ticks once the timer is switched on.
  MakeTimer(*this, SegmentCheckTimer, 500);
  pf::Timer* t = SegmentCheckTimer.get();
  SegmentCheckTimer->Action =
      Guarded(this, [t](DownloadWindow& w) { w.SegmentCheckTimer_Action(*t); });
}

// Same class and same two events as InfoDownloadSocket1, but wired to handlers of its own, so an
// answer to one socket is not taken for an answer to the other.
void DownloadWindow::MakeInformationSocket() {
  InfoDownloadSocket2 = MakeMember<InfoDownloadSocket>(*this);
  InfoDownloadSocket2->DownloadError =
      Guarded(this, [](DownloadWindow& w, InfoDownloadSocket& s, int code, const std::string& name,
                       const std::string& url, const std::string& head, const std::string& reason) {
        w.InfoDownloadSocket2_DownloadError(s, code, name, url, head, reason);
      });
  InfoDownloadSocket2->DownloadInfo =
      Guarded(this, [](DownloadWindow& w, InfoDownloadSocket& s, double size,
                       const std::string& name, int version, const std::string& url,
                       const std::string& head, const std::optional<pf::Date>& date) {
        w.InfoDownloadSocket2_DownloadInfo(s, size, name, version, url, head, date);
      });
}

// Both kinds of curl shell run in the background with no time-out until a set-up gives one.
void DownloadWindow::MakeShells() {
  curlShell1 = MakeMember<curlShell>(*this);
  curlShell& single = *curlShell1;
  single.SetMode(1);
  single.SetTimeOut(0);
  single.DownloadStart =
      Guarded(this, [](DownloadWindow& w, curlShell& c, const std::string& n,
                       const pf::FolderItem& f) { w.curlShell1_DownloadStart(c, n, f); });
  single.FileOpened = Guarded(this, [](DownloadWindow& w, curlShell&, const pf::FolderItem& file) {
    w.MP_SingleFileOpened(file);
  });
  single.DownloadProcess = Guarded(
      this, [](DownloadWindow& w, curlShell& c, int percent, const std::string& of,
               const std::string& left, const std::string& speed, const std::string& received) {
        w.curlShell1_DownloadProcess(c, percent, of, left, speed, received);
      });
  single.DownloadError = Guarded(
      this,
      [](DownloadWindow& w, curlShell& c, int code, const std::string& n, const std::string& url,
         const std::string& reason) { w.curlShell1_DownloadError(c, code, n, url, reason); });
  single.Completed = Guarded(
      this, [](DownloadWindow& w, curlShell& c, const std::string& r, bool verified, double size,
               const pf::FolderItem& f) { w.curlShell1_Completed(c, r, verified, size, f); });
  // The segment shells get the same mode and time-out as curlShell1 but no FileOpened handler:
  // MP_SingleFileOpened serves the single download only. As with the segment sockets, e tells the
  // handler which shell spoke.
  for (int k = 0; k < SpeedcurlShell.Count; ++k) {
    auto s = std::make_shared<Member<curlShell>>(*this, k);
    Member<curlShell>* e = s.get();
    s->SetMode(1);
    s->SetTimeOut(0);
    s->DownloadStart =
        Guarded(this, [e](DownloadWindow& w, curlShell&, const std::string& n,
                          const pf::FolderItem& f) { w.SpeedcurlShell_DownloadStart(*e, n, f); });
    s->DownloadProcess = Guarded(
        this, [e](DownloadWindow& w, curlShell&, int percent, const std::string& of,
                  const std::string& left, const std::string& speed, const std::string& received) {
          w.SpeedcurlShell_DownloadProcess(*e, percent, of, left, speed, received);
        });
    s->DownloadError =
        Guarded(this, [e](DownloadWindow& w, curlShell&, int code, const std::string& n,
                          const std::string& url, const std::string& reason) {
          w.SpeedcurlShell_DownloadError(*e, code, n, url, reason);
        });
    s->Completed = Guarded(this, [e](DownloadWindow& w, curlShell&, const std::string& r,
                                     bool verified, double size, const pf::FolderItem& f) {
      w.SpeedcurlShell_Completed(*e, r, verified, size, f);
    });
    SpeedcurlShell.items[static_cast<size_t>(k)] = std::move(s);
  }
}

// Builds the pool of page fetchers. Here the loop index is also the slot number in p_SourcePool,
// so socket k and slot k must go on meaning the same fetcher.
void DownloadWindow::MakeSourcePool() {
  for (int k = 0; k < SoceGetHTTPSocket1.Count; ++k) {
    auto s = std::make_shared<Member<SoceGetHTTPSocket>>(*this, k);
    Member<SoceGetHTTPSocket>* e = s.get();
    s->Connected = Guarded(
        this, [e](DownloadWindow& w, pf::TCPSocket&) { w.SoceGetHTTPSocket1_Connected(*e); });
    s->DownloadError = Guarded(
        this, [e](DownloadWindow& w, InfoDownloadSocket&, int code, const std::string& name,
                  const std::string& url, const std::string& head, const std::string& reason) {
          w.SoceGetHTTPSocket1_DownloadError(*e, code, name, url, head, reason);
        });
    s->DownloadInfo =
        Guarded(this, [e](DownloadWindow& w, InfoDownloadSocket&, double size,
                          const std::string& name, int version, const std::string& url,
                          const std::string& head, const std::optional<pf::Date>& date) {
          w.SoceGetHTTPSocket1_DownloadInfo(*e, size, name, version, url, head, date);
        });
    s->Get = Guarded(this, [e](DownloadWindow& w, InfoDownloadSocket&, const std::string& text) {
      w.SoceGetHTTPSocket1_Get(*e, text);
    });
    s->GotData =
        Guarded(this, [e](DownloadWindow& w, InfoDownloadSocket&, const std::string& chunk) {
          w.SoceGetHTTPSocket1_GotData(*e, chunk);
        });
    s->Error = Guarded(
        this, [e](DownloadWindow& w, SoceGetHTTPSocket&) { w.SoceGetHTTPSocket1_Error(*e); });
    // Not through Guarded: a socket reset while the window closes frees its slot all the same.
    s->Released = [this, k](SoceGetHTTPSocket&) { p_SourcePool.Release(k); };
    // The place in the row must equal the k that Released captured. If socket 3 were stored
    // elsewhere, its end would still free slot 3, and the pool could hand out a fetcher that is
    // busy.
    SoceGetHTTPSocket1.items[static_cast<size_t>(k)] = std::move(s);
  }
}

// The link-import socket comes with the page fetchers; its extraction thread hands every
// link it finds to the window's intake.
void DownloadWindow::MakeLinkImport() {
  myHttpSocket1 = MakeMember<myHttpSocket>(*this);
  myHttpSocket1->Connected =
      Guarded(this, [](DownloadWindow& w, myHttpSocket& s) { w.myHttpSocket1_Connected(s); });
  myHttpSocket1->Error =
      Guarded(this, [](DownloadWindow& w, myHttpSocket& s) { w.myHttpSocket1_Error(s); });
  // The fetched page goes to myHttpSocket1_URLkanryou, which gives it to the ExtractorThread1 made
  // below and restarts that thread if it is still running. Connected turns the busy sign on and
  // Error turns it off.
  myHttpSocket1->URLkanryou = Guarded(
      this, [](DownloadWindow& w, myHttpSocket& s, const std::string& page, const std::string& url,
               const std::string& cookies) { w.myHttpSocket1_URLkanryou(s, page, url, cookies); });
  // Its DownloadError has no handler: a failed link import ends silently.
  ExtractorThread1 = MakeMember<ExtractorThread>(*this);
  ExtractorThread1->Priority = 5;
  // Each link goes in with its referer. The closing false is what a plain Paste passes too; only
  // the PasteURLTranslation menu row passes true.
  ExtractorThread1->LinkFound = Guarded(
      this,
      [](DownloadWindow& w, ExtractorThread&, const std::string& link, const std::string& referer) {
        // One link is one URL: a line end inside its attribute is dropped, not a new line.
        w.MP_ReadDownloadList(prefs::OneLine(link), referer, false);
      });
}

void DownloadWindow::MakeAutoDownloadTimer() {
  MakeTimer(*this, AutoDownloadTimer, 5000);
  pf::Timer* t = AutoDownloadTimer.get();
  AutoDownloadTimer->Action =
      Guarded(this, [t](DownloadWindow& w) { w.AutoDownloadTimer_Action(*t); });
}

void DownloadWindow::MakeRetryAndIntervalTimers() {
  MakeTimer(*this, RetryTimer, 5000);
  pf::Timer* retry = RetryTimer.get();
  RetryTimer->Action = Guarded(this, [retry](DownloadWindow& w) { w.RetryTimer_Action(*retry); });
  // The slot's type makes this a TimerInterval and not a plain timer, which is why FirstCheck can
  // be set on it and why the pointer taken below is a TimerInterval*.
  MakeTimer(*this, Timer_Interval, 1000);
  Timer_Interval->FirstCheck = false;
  TimerInterval* interval = Timer_Interval.get();
  Timer_Interval->Action =
      Guarded(this, [interval](DownloadWindow& w) { w.Timer_Interval_Action(*interval); });
}

void DownloadWindow::MakeLastTimers() {
  MakeTimer(*this, BackgroundTimer, 8000);
  pf::Timer* background = BackgroundTimer.get();
  BackgroundTimer->Action =
      Guarded(this, [background](DownloadWindow& w) { w.BackgroundTimer_Action(*background); });
  // If the handler closes the window, this timer may lose its owner while its own Action runs. The
  // reference held by Guarded puts that off until the handler has returned.
  MakeTimer(*this, WindowCloseTimer, 1500);
  pf::Timer* close = WindowCloseTimer.get();
  WindowCloseTimer->Action =
      Guarded(this, [close](DownloadWindow& w) { w.WindowCloseTimer_Action(*close); });
}
