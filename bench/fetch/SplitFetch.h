#pragma once

#include <string>

class QCoreApplication;

// quorvin-fetch --split: probes URL, fetches it as five segments into FOLDER, joins and
// verifies (with an expected MD5 when given), prints "bytes=N seconds=S" last. 0 when whole.
int RunSplitFetch(QCoreApplication& app, const std::string& url, const std::string& folder,
                  const std::string& expectedHash);
