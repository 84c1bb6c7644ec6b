#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "links/URLALL.h"

namespace links {

class YieldSlice;

// The value of one attribute: `attribute` is the text after the attribute's name up to the
// end of its tag. Quoted values holding "javascript:" give none; withTarget reads a quoted
// value only up to a later "target" attribute.
std::optional<std::string> AttributeValue(std::string_view attribute, bool withTarget);

// Goes through the normalised text line by line ("<br>" ends a line) and hands the trimmed
// value of every attribute called `name` to `found`, in order. False when the extraction was
// stopped before the last line.
bool ScanAttributes(std::string_view text, std::string_view name, bool withTarget,
                    URLALL::Extraction& extraction, YieldSlice& slice,
                    const std::function<void(const std::string& value)>& found);

}  // namespace links
