/*
 * Each hook sits in a function-local static, built empty on first use, so installing one does not
 * depend on the order of static initialization. Setters return the hook they replace, so a caller
 * can put it back; getters return the slot itself, which shows later changes.
 */
#include "downloadwindow/QueueHooks.h"

#include <utility>

namespace QueueHooks {

namespace {

Translator& TranslatorSlot() {
  static Translator t;
  return t;
}
SequenceExpander& ExpanderSlot() {
  static SequenceExpander e;
  return e;
}

SequenceSizer& SizerSlot() {
  static SequenceSizer s;
  return s;
}

}  // namespace

SequenceSizer SetSequenceSizer(SequenceSizer sizer) {
  return std::exchange(SizerSlot(), std::move(sizer));
}
const SequenceSizer& CurrentSequenceSizer() {
  return SizerSlot();
}
Translator SetTranslator(Translator translator) {
  return std::exchange(TranslatorSlot(), std::move(translator));
}
SequenceExpander SetSequenceExpander(SequenceExpander expander) {
  return std::exchange(ExpanderSlot(), std::move(expander));
}
const Translator& CurrentTranslator() {
  return TranslatorSlot();
}
const SequenceExpander& CurrentSequenceExpander() {
  return ExpanderSlot();
}

}  // namespace QueueHooks
