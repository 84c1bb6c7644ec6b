#include "app/IntakeRefusals.h"

#include <vector>

#include "app/LogModule.h"
#include "http/Url.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Utf8.h"
#include "platform/ui/EventWindow.h"

namespace myglobal {

namespace {

constexpr std::string_view kNotAUrlText =
    "http、https、ftp の URL ではないため、登録しませんでした: ";
constexpr std::string_view kOthersText = "ほかに登録しなかった行: ";
constexpr std::string_view kOthersUnit = " 行";
// A box lists this many refusals and counts the rest.
constexpr size_t kShownRefusals = 10;
constexpr int64_t kShownCharacters = 100;

struct Refusals {
  std::vector<std::string> sentences;  // the first kShownRefusals
  size_t count = 0;

  void Add(std::string sentence) {
    if (sentences.size() < kShownRefusals) sentences.push_back(std::move(sentence));
    ++count;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& s : sentences) text += (text.empty() ? "" : "\r") + s;
    if (count > sentences.size())
      text += "\r" + std::string(kOthersText) + std::to_string(count - sentences.size()) +
              std::string(kOthersUnit);
    return text;
  }
};

struct Gathering {
  bool outside = false;
  Refusals refusals;
};

struct State {
  // Gatherings nest only as loops do: one begun in a loop a box runs ends before the one
  // that raised the box goes on.
  std::vector<Gathering> gatherings;
  Refusals notice;  // what the standing notice says
};

State& Shared() {
  static State state;
  return state;
}

void Tell(const Gathering& g) {
  if (g.refusals.count == 0) return;
  if (!g.outside) {
    pf::MsgBox(g.refusals.Text());
    return;
  }
  const std::string topic(IntakeRefusals::kNoticeTopic);
  Refusals& notice = Shared().notice;
  if (!pf::NoticeStanding(topic)) notice = {};
  for (const std::string& s : g.refusals.sentences) notice.Add(s);
  notice.count += g.refusals.count - g.refusals.sentences.size();
  pf::Notice(topic, notice.Text());
}

}  // namespace

IntakeRefusals::IntakeRefusals() {
  if (!Shared().gatherings.empty()) return;
  Shared().gatherings.push_back({true, {}});
  owns_ = true;
}

IntakeRefusals::IntakeRefusals(Source source) : owns_(true) {
  Shared().gatherings.push_back({source == Source::Outside, {}});
}

IntakeRefusals::~IntakeRefusals() {
  if (!owns_) return;
  std::vector<Gathering>& all = Shared().gatherings;
  const Gathering g = std::move(all.back());
  all.pop_back();
  Tell(g);
}

void IntakeRefusals::Refuse(std::string sentence) {
  std::vector<Gathering>& all = Shared().gatherings;
  if (all.empty()) {
    Gathering g{true, {}};
    g.refusals.Add(std::move(sentence));
    Tell(g);
    return;
  }
  all.back().refusals.Add(std::move(sentence));
}

bool IntakeRefusals::FromOutside() {
  const std::vector<Gathering>& all = Shared().gatherings;
  return all.empty() || all.back().outside;
}

void IntakeRefusals::NotAUrl(std::string_view line, std::string_view where) {
  const std::string shown = http::RemoveUserInfoInText(line);
  LogModule::MG_ErrorLogPrint(
      "URL Error - " + std::string(where) +
      " a line that is no http, https or ftp URL was not queued: " + Head(shown, kShownCharacters));
  Refuse(std::string(kNotAUrlText) + Head(shown, kShownCharacters));
}

std::string IntakeRefusals::Head(std::string_view text, int64_t characters) {
  const std::string head = pf::Left(text, characters);
  return head.size() < text.size() ? head + "…" : head;
}

}  // namespace myglobal
