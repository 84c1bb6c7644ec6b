#include "transfer/JointModule.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "http/SafeName.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/core/Thread.h"
#include "platform/io/BinaryStream.h"

namespace JointModule {

namespace {

// One kernel copy call per step, a few milliseconds at most on a busy machine; the time slice
// bounds the pause the loop sees.
constexpr int64_t kStep = 2 * 1024 * 1024;
constexpr auto kSlice = std::chrono::milliseconds(4);

// Appends `in` from `from` to its end to `out` and flushes: 0, else the errno (EIO where the
// stream names none, ECANCELED once `stopped` says so at a turn given to the other threads).
int AppendRest(pf::BinaryStream& in, int64_t from, pf::BinaryStream& out,
               const std::function<bool()>& stopped) {
  const int64_t total = in.Length();
  out.SetPosition(out.Length());
  in.SetPosition(from);
  const bool inThread = pf::Thread::Current() != nullptr;
  auto sliceStart = std::chrono::steady_clock::now();
  int64_t at = from;
  while (at < total) {
    const int64_t n = out.CopyFrom(in, std::min(kStep, total - at));
    if (n <= 0) return n < 0 && out.LastErrorCode() != 0 ? out.LastErrorCode() : EIO;
    at += n;
    if (inThread && std::chrono::steady_clock::now() - sliceStart >= kSlice) {
      pf::Thread::Yield();
      if (stopped && stopped()) return ECANCELED;
      sliceStart = std::chrono::steady_clock::now();
    }
  }
  if (!out.Flush()) return out.LastErrorCode() != 0 ? out.LastErrorCode() : EIO;
  return 0;
}

}  // namespace

bool MG_Joint(const pf::FolderItem& source, const pf::FolderItem& destination) {
  return pf::CatchAtEnd("MG_Joint", [&]() -> bool {
    if (source.IsNil() || destination.IsNil()) return false;
    auto in = pf::BinaryStream::Open(source);
    if (!in) return false;
    std::unique_ptr<pf::BinaryStream> out;
    if (destination.Exists()) {
      out = pf::BinaryStream::Open(destination, true);
    } else {
      out = pf::BinaryStream::CreateNew(destination);
    }
    if (!out) return false;
    const int64_t startLength = out->Length();
    bool ok = MG_Joint(*in, *out);
    if (!out->Close() && ok) {
      destination.Truncate(startLength);
      ok = false;
    }
    return ok;
  });
}

bool MG_Joint(pf::BinaryStream& in, pf::BinaryStream& out) {
  return pf::CatchAtEnd("MG_Joint", [&]() -> bool {
    const int64_t startLength = out.Length();
    if (AppendRest(in, 0, out, {}) == 0) return true;
    // Leave the destination as it was, so that a later attempt appends to the same bytes.
    out.Truncate(startLength);
    return false;
  });
}

int MG_AppendFreeing(pf::BinaryStream& in, int64_t from, pf::BinaryStream& out,
                     const std::function<bool()>& stopped, bool free) {
  const int64_t total = in.Length();
  if (from < 0 || from > total) return EINVAL;
  // A hole is what an earlier join freed: those bytes are elsewhere, or nowhere.
  if (in.HoleFrom(from) < total) return EIO;
  if (const int error = AppendRest(in, from, out, stopped); error != 0) return error;
  // Freed once all of it is in: cut to nothing and back to its length, a file of one hole.
  // Unlike a hole punched in the middle, a cut drops the bytes not yet written back without
  // writing them first. A kill between the two leaves it empty: that segment comes again.
  if (free && in.Truncate(0)) (void)in.Truncate(total);
  return 0;
}

std::string MG_FreeFileName(std::string_view name, const pf::FolderItem& folder) {
  if (!folder.Child(name).Exists()) return std::string(name);
  std::string candidate;
  for (int n = 1; n <= 10000; ++n) {
    candidate = http::NumberedComponent(name, n);
    if (!folder.Child(candidate).Exists()) break;
  }
  return candidate;
}

}  // namespace JointModule
