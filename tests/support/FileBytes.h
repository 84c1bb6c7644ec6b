#pragma once
// Whole-file reads and writes for tests that check what a download left on disk.

#include <QFile>
#include <string>

namespace test {

// The file's bytes, or "" when it cannot be read.
inline std::string ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "";
  return f.readAll().toStdString();
}

// True when every byte was written.
inline bool WriteAll(const std::string& path, const std::string& bytes) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                             static_cast<qint64>(bytes.size());
}

}  // namespace test
