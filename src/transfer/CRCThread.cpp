/*
 * Hashes a file block by block and reports the text to the verifier that asked. Run drives Compute
 * with a predicate on p_FileCheck, so clearing that pointer ends the loop after the block in hand.
 * Compute keeps its running value in locals and also works outside a cooperative thread, where it
 * does not yield.
 */
#include "transfer/CRCThread.h"

#include <chrono>

#include "platform/core/MsgBox.h"
#include "platform/core/PausePoint.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/CRC32.h"
#include "platform/text/MD5.h"
#include "transfer/FileCheck.h"

namespace transfer {

namespace {

// Big blocks keep a 1 GiB hash to a few thousand reads; the time slice keeps the loop's
// pauses short whatever the disk does.
constexpr int64_t kBlockSize = 256 * 1024;
constexpr auto kSlice = std::chrono::milliseconds(4);

}  // namespace

std::optional<std::string> CRCThread::Compute(const pf::FolderItem& file, int select,
                                              const std::function<bool()>& abandoned) {
  if (select != kCRC32 && select != kMD5) return std::nullopt;
  auto stream = pf::BinaryStream::Open(file);
  if (!stream) return std::nullopt;
  const bool inThread = pf::Thread::Current() != nullptr;
  uint32_t crc = 0;
  pf::MD5Digest md5;
  const int64_t length = stream->Length();
  auto sliceStart = std::chrono::steady_clock::now();
  while (stream->Position() < length) {
    const std::string block = stream->Read(kBlockSize);
    if (block.empty()) return std::nullopt;  // the file shrank or a read failed
    if (select == kCRC32) {
      crc = pf::CRC_32OfStrContMBS(block, crc);
    } else {
      md5.Process(block);
    }
    // Holds only after the first block, when the position equals that block's size, so the pause
    // point is reached once per file.
    if (stream->Position() == static_cast<int64_t>(block.size())) pf::PausePoint("verify");
    if (inThread && std::chrono::steady_clock::now() - sliceStart >= kSlice) {
      pf::Thread::Yield();
      sliceStart = std::chrono::steady_clock::now();
    }
    // Asked after the yield, during which the verifier can drop the job.
    if (abandoned && abandoned()) return std::nullopt;
  }
  if (select == kCRC32) return pf::CRC32Text(crc);
  std::string text;
  for (unsigned char byte : md5.Value()) {
    static const char kDigits[] = "0123456789ABCDEF";
    // High nibble first: byte 0x0A becomes "0A".
    text += MP_zeroset(std::string(1, kDigits[byte >> 4]) + kDigits[byte & 15]);
  }
  return text;
}

std::string CRCThread::MP_zeroset(const std::string& text) {
  return text.size() == 1 ? "0" + text : text;
}

void CRCThread::Run() {
  auto result = Compute(p_File, p_CheckSelect, [this] { return p_FileCheck == nullptr; });
  if (!p_FileCheck) return;  // abandoned while it ran
  // With abandonment handled above, no result here means an unknown selector or a file that could
  // not be opened or read through.
  if (result) {
    p_FileCheck->MP_InfoCheckData(*result);
  } else {
    pf::MsgBox("CRCThread Error");
    p_FileCheck->MP_WorkerFailed();
  }
}

}  // namespace transfer
