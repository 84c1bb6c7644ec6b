#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/io/FolderItem.h"

namespace transfer {

class CRCThread;
class FileJointThread;

// What a check found. A hash of a length no kind has, or a file that could not be read, is
// not a mismatch: the file may be good, so it is kept and reported as not verified.
enum class HashAnswer { Match = 1, Mismatch = 2, NotVerified = 3 };

// An owner that a check answers by a direct call (the single-connection socket, the curl
// shell). The call comes from the hash worker, or from inside MP_CheckStart when nothing is
// computed.
class FileCheckOwner {
 public:
  virtual void MP_Final(HashAnswer answer) = 0;

 protected:
  ~FileCheckOwner() = default;
};

// Verifies a finished file against an expected CRC-32 (8 hexadecimal digits) or MD5 (32),
// letter case ignored, blanks around the expected text ignored. The hash is computed by a
// cooperative worker that yields every few milliseconds; every started check answers its
// owner exactly once, unless it is abandoned first (MP_Initialize, or the verifier goes away).
class FileCheck {
 public:
  enum Kind { kNone = 0, kCRC32 = 1, kMD5 = 2 };

  FileCheck() = default;
  ~FileCheck();
  FileCheck(const FileCheck&) = delete;
  FileCheck& operator=(const FileCheck&) = delete;

  void MP_CheckStart(const pf::FolderItem& file, std::string_view expected);
  // Abandons the running job: its worker never reaches the owner. The owners stay set.
  void MP_Initialize();
  // The worker's answer: the computed text in upper case.
  void MP_InfoCheckData(const std::string& computed);
  // The worker could not read the file: answered as not verified (a read error says nothing
  // against the download), so the owner never waits for ever and keeps the file.
  void MP_WorkerFailed();

  // The kind an expected text asks for, after trimming blanks.
  static Kind KindOf(std::string_view expected);

  pf::FolderItem p_F;
  std::string p_CheckStr;
  // Exactly one is set by the maker; the first set one in this order is answered.
  FileCheckOwner* p_DownloadSocket = nullptr;
  FileCheckOwner* p_curlShell = nullptr;
  // The join task owns its verifier for the length of its body, so a plain pointer is safe.
  FileJointThread* p_FileJointThread = nullptr;

  // The computed text, raised before each comparison.
  pf::Event<void(const std::string&)> InfoCheckData;

 private:
  void MP_Hash(Kind kind);
  void Answer(HashAnswer answer);

  std::shared_ptr<CRCThread> p_CRCThread;
};

}  // namespace transfer
