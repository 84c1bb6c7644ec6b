#pragma once

#include <string>

#include <QFont>

namespace pf {

// The Qt font for a control's TextFont/TextSize/Bold. "System" (or empty) is the desktop's
// font; any other name is tried first and then a list of Japanese fonts, so CJK text always
// has glyphs. Sizes are pixels, as the layouts were drawn at 72 points per inch.
QFont FontFor(const std::string& name, int size, bool bold);

}  // namespace pf
