/*
 * Judges a finished file by an expected hash text: the trimmed length of the text picks the hash,
 * a worker computes it, and the comparison becomes an answer to the owner. Control runs from
 * MP_CheckStart through MP_Hash to the worker, whose result or failure comes back here and ends in
 * Answer. The worker holds a plain pointer to this object, so that pointer is cleared before the
 * worker is let go.
 */
#include "transfer/FileCheck.h"

#include "platform/core/CatchAtEnd.h"
#include "transfer/CRCThread.h"
#include "transfer/FileJointThread.h"

namespace transfer {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

FileCheck::~FileCheck() {
  MP_Initialize();
}

FileCheck::Kind FileCheck::KindOf(std::string_view expected) {
  // Length alone decides: " 1A2B3C4D " trims to 8 characters and gives kCRC32, and eight
  // characters that are no hex digits do too, ending as a mismatch.
  switch (TrimBlanks(expected).size()) {
    case 8:
      return kCRC32;
    case 32:
      return kMD5;
    default:
      return kNone;
  }
}

void FileCheck::MP_CheckStart(const pf::FolderItem& file, std::string_view expected) {
  MP_Initialize();
  p_F = file;
  p_CheckStr = std::string(TrimBlanks(expected));
  const Kind kind = KindOf(p_CheckStr);
  if (kind == kNone) {
    // Answers before MP_CheckStart returns, so the owner pointer must be set before the start.
    Answer(HashAnswer::NotVerified);
    return;
  }
  MP_Hash(kind);
}

void FileCheck::MP_Hash(Kind kind) {
  auto worker = std::make_shared<CRCThread>();
  worker->p_FileCheck = this;
  worker->p_CheckSelect = kind == kCRC32 ? CRCThread::kCRC32 : CRCThread::kMD5;
  worker->p_File = p_F;
  // Kept before the start, so that an answer or a reset finds the worker to detach.
  p_CRCThread = worker;
  worker->Start();
}

void FileCheck::MP_Initialize() {
  p_CheckStr.clear();
  p_F = pf::FolderItem();
  if (p_CRCThread) {
    // The worker runs on to its next block and then ends without an answer.
    p_CRCThread->p_FileCheck = nullptr;
    p_CRCThread.reset();
  }
}

void FileCheck::MP_InfoCheckData(const std::string& computed) {
  pf::CatchAtEnd("FileCheck", "MP_InfoCheckData", [&] {
    InfoCheckData.Raise(computed);
    Answer(EqualIgnoringCase(computed, p_CheckStr) ? HashAnswer::Match : HashAnswer::Mismatch);
  });
}

void FileCheck::MP_WorkerFailed() {
  Answer(HashAnswer::NotVerified);
}

void FileCheck::Answer(HashAnswer answer) {
  // The job is over: a reset by the owner inside its answer must not touch a live worker.
  if (p_CRCThread) {
    p_CRCThread->p_FileCheck = nullptr;
    p_CRCThread.reset();
  }
  if (p_DownloadSocket) {
    p_DownloadSocket->MP_Final(answer);
  } else if (p_curlShell) {
    p_curlShell->MP_Final(answer);
  } else if (p_FileJointThread) {
    // The join task gets no call, just the number: 1 for a match, 2 for a mismatch, 3 for not
    // verified.
    p_FileJointThread->p_CRCCheck = static_cast<int>(answer);
  }
}

}  // namespace transfer
