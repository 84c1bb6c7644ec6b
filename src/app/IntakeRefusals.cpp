#include "app/IntakeRefusals.h"

#include <vector>

#include "app/LogModule.h"
#include "http/Url.h"
#include "platform/core/MsgBox.h"
#include "platform/text/Utf8.h"

namespace myglobal {

namespace {

constexpr std::string_view kNotAUrlText =
    "http、https、ftp の URL ではないため、登録しませんでした: ";
constexpr std::string_view kOthersText = "ほかに登録しなかった行: ";
constexpr std::string_view kOthersUnit = " 行";
// A box lists this many refusals and counts the rest.
constexpr size_t kShownRefusals = 10;
constexpr int64_t kShownCharacters = 100;

struct Pending {
  int depth = 0;
  std::vector<std::string> sentences;
  size_t count = 0;
};

Pending& State() {
  static Pending pending;
  return pending;
}

}  // namespace

IntakeRefusals::IntakeRefusals() {
  ++State().depth;
}

IntakeRefusals::~IntakeRefusals() {
  Pending& p = State();
  if (--p.depth > 0 || p.count == 0) return;
  std::string text;
  for (const std::string& s : p.sentences) text += (text.empty() ? "" : "\r") + s;
  if (p.count > p.sentences.size())
    text += "\r" + std::string(kOthersText) + std::to_string(p.count - p.sentences.size()) +
            std::string(kOthersUnit);
  p.sentences.clear();
  p.count = 0;
  pf::MsgBox(text);
}

void IntakeRefusals::Refuse(std::string sentence) {
  Pending& p = State();
  if (p.depth == 0) {
    pf::MsgBox(sentence);
    return;
  }
  if (p.sentences.size() < kShownRefusals) p.sentences.push_back(std::move(sentence));
  ++p.count;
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
