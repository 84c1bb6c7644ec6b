#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/io/FolderItem.h"
#include "transfer/CarriedAnswer.h"
#include "transfer/FileVersion.h"
#include "transfer/HttpExchange.h"

// Settings of the probe written by the set-up, besides those of every exchange.
struct InfoDownloadSocketSettings {
  double DownloadRestriction = 0;
  std::string SaveFileName;
  bool HeaderCheck = false;
  bool ResumeCheck = false;
  double ResumeFileSize = 0;
  int64_t RangeLength = 0;  // with ResumeCheck: only so many bytes are asked for; 0 to the end
  bool KakuchoshiCheck = false;
  bool KakuchoshiHogo = false;
  bool DirectorySaveCheck = false;
  bool p_ContentsCheck = false;  // page capture
  // A small file the answer carries whole is read and kept for the transfer (the sockets';
  // curl asks for its own).
  bool CarrySmallFile = false;
};

// What one run of the probe has found, as its owner reads it.
struct InfoDownloadSocketState {
  bool p_ActiveCheck = false;
  std::string ORiginalURL;
  std::string p_NewCookie;
  std::string FileName;
  std::string HeaderSoce;
  std::string p_RedirectSoce;
  std::optional<pf::Date> ModifiedDate;
  double TotalFileSize = -1;
  std::string Validator;          // the answer's, for If-Range (ResponseHead::Validator)
  transfer::FileVersion Version;  // the version the answer names
  std::string p_Buffer;
  bool p_SoceEventCheck = false;
  std::string CRLF = "\r\n";
};

// The probe: one request for a URL, read up to the head of the answer (with page capture, the
// page too). It follows redirects (six at most), retries once with Basic credentials after a
// 401, and answers with exactly one DownloadInfo or DownloadError per start (a start failure
// on the next loop turn). The base class's Error event says the probe's connection has ended
// and it is idle.
class InfoDownloadSocket : public transfer::HttpExchange,
                           public InfoDownloadSocketSettings,
                           public InfoDownloadSocketState {
 public:
  // A captured page is delivered once it holds more than this, chunked or not.
  static constexpr std::size_t kPageLimit = 102400;
  // A whole file of no more than this, plain and of told length, is read with the head and
  // kept for the transfer (TakeCarried), which then asks nothing again.
  static constexpr int64_t kCarryLimit = 64 * 1024;
  // A body that pauses longer than this is not waited for: the head is reported as it is and
  // the transfer asks for the file itself, as a probe that stops after its head leaves it.
  static constexpr double kCarryPatienceMs = 250;

  InfoDownloadSocket();

  std::function<void(InfoDownloadSocket&, int code, const std::string& fileName,
                     const std::string& url, const std::string& headerText,
                     const std::string& reason)>
      DownloadError;
  std::function<void(InfoDownloadSocket&, double size, const std::string& fileName, int version,
                     const std::string& finalURL, const std::string& headerText,
                     const std::optional<pf::Date>& modifiedDate)>
      DownloadInfo;
  std::function<void(InfoDownloadSocket&, const std::string& page)> Soce;
  std::function<void(InfoDownloadSocket&, const std::string& request)> Get;
  std::function<void(InfoDownloadSocket&, const std::string& chunk)> GotData;

  virtual void MP_Initialize();
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer);
  void MP_Error(transfer::DownloadErrorCode code, int status) override;
  // The whole answer of the last DownloadInfo, when it carried the whole file; empty else.
  // Taken once.
  transfer::CarriedAnswer TakeCarried() { return carried_.Take(); }

 protected:
  void Event_Connected() override;
  void Event_DataAvailable() override;
  void Event_Error() override;

  void MP_DownloadStart2();
  void MP_Header200(int version, int status);
  // Page bytes; false once the page is delivered (complete, or past kPageLimit).
  bool MP_SoceSave(std::string_view bytes);
  void DeliverPage();

  void Describe(transfer::HttpRequest& request) override;
  void WriteRequest(const std::string& text) override;
  void OnAnswer(int status) override;
  bool TakeRedirect(const std::string& target) override;
  void BeforeRestart() override;
  void Restart(const std::string& url, const std::string& referer) override;
  bool TakeBody(std::string_view bytes) override;
  void BodyEnded() override;

 private:
  pf::FolderItem DownloadFolder;
  bool answered_ = false;  // a 200/206 head was handled on this connection
  // A bounded range's bytes are read before the answer is reported: a range answer is judged
  // by the bytes it brings, not by its head alone.
  bool sampling_ = false;
  std::string sample_;
  void ReportSample();
  // The whole file is being read with the head (kCarryLimit).
  bool carrying_ = false;
  std::string carriedBody_;
  transfer::CarriedAnswer carried_;
  bool CarriesWholeFile(int status) const;
  // Reports the answer read so far; with the whole body kept when `whole`.
  void ReportCarried(bool whole);
  transfer::SocketTimeOutTimer timer_;
};
