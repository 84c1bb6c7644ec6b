#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

// One running instance per user: a later start hands its URL text and its documents to the
// running one over an owner-only local socket, and then ends.
//
// Owner-only means three checks, since a shared temporary folder lets anyone take a name
// first: the socket's folder must be ours and closed to everyone else (the fallback folder
// is made so), the server drops a connection from another user, and the client gives
// nothing to a server run by another user.
//
// Which start runs is settled by a lock (flock on the socket's name + ".lock"): the one that
// holds it is the running instance, however close together two starts come; it keeps the
// lock until it ends, and only it may replace a socket left behind.
//
// A hand-over is a 4-byte big-endian count of the bytes that follow, then a series of
// frames: one kind byte ('U' URL text, 'D' a document's path, 'R' a start with nothing to hand
// over, which asks for a window), a 4-byte big-endian length,
// then that many bytes. The receiver answers one byte: kAccepted once it has taken the
// frames, kRefused for a hand-over over kMaxMessage bytes or a malformed one. The cap,
// 1 MiB of frames, is far above any command line; a larger hand-over is refused whole
// (nothing of it is used) and the sender reports the failure.
class SingleInstance {
 public:
  static constexpr size_t kMaxMessage = 1 << 20;
  static constexpr char kAccepted = 'A';
  static constexpr char kRefused = 'N';

  struct Message {
    char kind = 0;  // 'U', 'D' or 'R'
    std::string data;
  };

  enum class HandOverResult {
    Delivered,   // the running instance acknowledged it
    NoInstance,  // nobody of ours listens: this start may run as the instance
    TooLarge,    // over kMaxMessage: not sent
    Refused,     // the running instance refused it
    NoAnswer,    // connected, but no acknowledgement came in time
  };

  enum class LockResult {
    Acquired,     // this start is the running instance
    Taken,        // another start holds it
    Unavailable,  // the folder is not private or the lock cannot be made
  };

  // `name` is the socket's path; empty for the per-user default.
  explicit SingleInstance(std::string name = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // $XDG_RUNTIME_DIR/quorvin.sock, else quorvin.sock in the folder "quorvin-<uid>" of the
  // temporary folder.
  static std::string DefaultName();
  // Whether `folder` is a directory (not a link) of this user's that no one else may enter;
  // with `create` a missing one is made with mode 0700 first.
  static bool IsPrivateFolder(const std::string& folder, bool create = false);

  // Takes the instance lock without waiting; held until this object goes.
  LockResult Lock();
  // Sends the messages to the running instance and waits up to `timeoutMs` for its answer.
  // Needs no application object and no display.
  HandOverResult HandOver(const std::vector<Message>& messages, int timeoutMs = 5000) const;
  // Starts serving as the running instance (taking the lock first); false when another
  // start holds the lock, the socket cannot be made or its folder is not private.
  bool Listen();
  // Raised for each message received, on the event loop.
  std::function<void(const Message&)> Received;

  // The whole hand-over for `messages` (count and frames), and the messages of the frames
  // (false when malformed).
  static std::string Encode(const std::vector<Message>& messages);
  static bool Decode(const std::string& frames, std::vector<Message>& out);

  // A text for the user about a failed hand-over.
  static std::string FailureText(HandOverResult result);

 private:
  std::string name_;
  int lockFd_ = -1;
  std::unique_ptr<QLocalServer> server_;
};
