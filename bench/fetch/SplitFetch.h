#pragma once

#include <string>

class QCoreApplication;

// quorvin-fetch --split: probes URL, fetches it as five segments into FOLDER, joins them and,
// with an expected MD5, verifies the joined file. Before its last line it prints a timeline
// ("t_<event>=S", seconds from the start) and the phase lengths download_seconds (probe start
// to the last segment byte), join_seconds and hash_seconds; the last line is
// "bytes=N seconds=S" with S the whole run. 0 when the file is whole (and matches).
int RunSplitFetch(QCoreApplication& app, const std::string& url, const std::string& folder,
                  const std::string& expectedHash);
