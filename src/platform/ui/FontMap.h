#pragma once

#include <string>

#include <QFont>

namespace pf {

// The Qt font for a control's TextFont/TextSize/Bold. "System", "SmallSystem", "Osaka" (or
// empty) are a Helvetica-metric sans for Latin text, the faces the layouts were drawn for;
// any other name is tried first. A Japanese UI font follows for the rest, so CJK text always
// has glyphs. Sizes are pixels, as the layouts were drawn at 72 points per inch; 0 is 12.
QFont FontFor(const std::string& name, int size, bool bold);

}  // namespace pf
