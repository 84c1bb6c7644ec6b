#include "platform/core/MsgBox.h"

#include <cstdio>

namespace pf {

namespace {

void DefaultSink(const std::string& text) {
  std::fprintf(stderr, "[MsgBox] %s\n", text.c_str());
  std::fflush(stderr);
}

// The one replaceable hook; touched only from the main thread.
MsgBoxSink& Sink() {
  static MsgBoxSink sink = DefaultSink;
  return sink;
}

NoticeSink DefaultNoticeSink() {
  return {[](const std::string&, const std::string& text) { MsgBox(text); },
          [](const std::string&) { return false; }};
}

NoticeSink& Notices() {
  static NoticeSink sink = DefaultNoticeSink();
  return sink;
}

}  // namespace

void MsgBox(const std::string& text) {
  // Copy first: the sink may replace itself while it shows the box.
  MsgBoxSink sink = Sink();
  sink(text);
}

MsgBoxSink SetMsgBoxSink(MsgBoxSink sink) {
  MsgBoxSink previous = std::move(Sink());
  Sink() = sink ? std::move(sink) : MsgBoxSink(DefaultSink);
  return previous;
}

void Notice(const std::string& topic, const std::string& text) {
  NoticeSink sink = Notices();
  sink.show(topic, text);
}

bool NoticeStanding(const std::string& topic) {
  return Notices().standing(topic);
}

NoticeSink SetNoticeSink(NoticeSink sink) {
  NoticeSink previous = std::move(Notices());
  Notices() = sink.show && sink.standing ? std::move(sink) : DefaultNoticeSink();
  return previous;
}

}  // namespace pf
