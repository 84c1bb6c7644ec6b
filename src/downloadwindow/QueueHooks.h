#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DownloadWindow;

// The services of libraries built above the window, put in by them at start-up. Without
// them a window translates nothing and expands no sequence ranges.
namespace QueueHooks {

// One URL translation: the text to download (URLs separated by CR), "" when nothing came
// of it; fileName and referer are replaced by the translation's. `fetchStarted` is set
// when the translation went on to fetch a page, whose step adds the items later.
struct Translation {
  std::string result;
  bool fetchStarted = false;
};
using Translator = std::function<Translation(DownloadWindow& window, const std::string& url,
                                             std::string& fileName, std::string& referer)>;

// Sequence expansion of one line (myglobal.MG_MakeRenbanList): "" when the line was
// expanded into `list`, else the line unchanged.
using SequenceExpander =
    std::function<std::string(const std::string& line, std::vector<std::string>& list, int mode)>;

// What the expansion of a line would queue, nothing of it made: its URLs and their bytes;
// nullopt for a line that is not expanded (myglobal.MG_RenbanSize).
struct SequenceSize {
  int64_t urls = 0;
  int64_t bytes = 0;
};
using SequenceSizer = std::function<std::optional<SequenceSize>(const std::string& line)>;

Translator SetTranslator(Translator translator);
SequenceSizer SetSequenceSizer(SequenceSizer sizer);
const SequenceSizer& CurrentSequenceSizer();
SequenceExpander SetSequenceExpander(SequenceExpander expander);
const Translator& CurrentTranslator();
const SequenceExpander& CurrentSequenceExpander();

}  // namespace QueueHooks
