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

}  // namespace pf
