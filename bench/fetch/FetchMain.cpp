// quorvin-fetch URL FOLDER: probes URL, downloads it into FOLDER over one connection with the
// default settings, and prints "bytes=N seconds=S" as its last line. Exit code 0 only when
// the file was saved whole.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "SplitFetch.h"
#include "transfer/DownloadSocket.h"
#include "transfer/InfoDownloadSocket.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // --split URL FOLDER [MD5]: five segments, joined and verified.
  if (argc >= 4 && std::string(argv[1]) == "--split") {
    return RunSplitFetch(app, argv[2], argv[3], argc >= 5 ? argv[4] : "");
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvin-fetch [--split] URL FOLDER [MD5]\n");
    return 2;
  }
  const std::string url = argv[1];
  const pf::FolderItem folder(argv[2]);
  const auto started = std::chrono::steady_clock::now();
  double bytes = 0;
  int result = 1;

  InfoDownloadSocket probe;
  DownloadSocket download;
  const auto fail = [&](const char* what, int code, const std::string& reason) {
    std::fprintf(stderr, "%s failed: code %d %s\n", what, code, reason.c_str());
    app.exit(1);
  };
  probe.DownloadError = [&](InfoDownloadSocket&, int code, const std::string&, const std::string&,
                            const std::string&,
                            const std::string& reason) { fail("probe", code, reason); };
  probe.DownloadInfo = [&](InfoDownloadSocket& p, double, const std::string& name, int,
                           const std::string& finalURL, const std::string&,
                           const std::optional<pf::Date>&) {
    p.MP_Initialize();
    download.SaveFilename = name;
    download.MP_DownloadStart(finalURL, folder, "", 0, "");
  };
  download.DownloadComplete = [&](DownloadSocket&, double size, bool) {
    bytes = size;
    result = 0;
  };
  download.DownloadError = [&](DownloadSocket&, int code, const std::string&, const std::string&,
                               const std::string& reason) { fail("download", code, reason); };
  download.Error = [&](pf::TCPSocket&) { app.exit(result); };

  probe.MP_DownloadStart(url, folder, "", 0, "");
  const int rc = app.exec();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("bytes=%.0f seconds=%.3f\n", bytes, seconds);
  return rc == 0 && result == 0 ? 0 : 1;
}
