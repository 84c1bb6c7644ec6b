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
// A hand-over is a series of frames: one kind byte ('U' URL text, 'D' a document's path),
// a 4-byte big-endian length, then that many bytes. A connection that sends more than
// kMaxMessage bytes or a malformed frame is dropped unread.
class SingleInstance {
 public:
  static constexpr size_t kMaxMessage = 1 << 20;

  struct Message {
    char kind = 0;  // 'U' or 'D'
    std::string data;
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

  // Sends the messages to a running instance; false when none of ours answers.
  bool HandOver(const std::vector<Message>& messages, int timeoutMs = 2000) const;
  // Starts serving as the running instance; false when the socket cannot be made or its
  // folder is not private.
  bool Listen();
  // Raised for each message received, on the event loop.
  std::function<void(const Message&)> Received;

  // The frames of `messages`, and the messages of a whole hand-over (false when malformed).
  static std::string Encode(const std::vector<Message>& messages);
  static bool Decode(const std::string& bytes, std::vector<Message>& out);

 private:
  std::string name_;
  std::unique_ptr<QLocalServer> server_;
};
