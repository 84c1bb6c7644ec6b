/*
 * Gives each test a real folder of its own, plus whole-file byte helpers built on standard
 * streams.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder under /tmp, removed with everything in it when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string templ = "/tmp/quorvin-io-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    path_ = mkdtemp(templ.data());
  }
  ~TempFolder() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
