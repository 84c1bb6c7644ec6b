#pragma once

#include <string>

#include "platform/core/Ref.h"

class ScrapWindowBase;

namespace myglobal {

// Opens a new download window (at the stored top, left and width when a width is stored)
// and hands it the URL text and referer.
void MG_OpenSingleDownloadWindow(const std::string& text, const std::string& referer);

// Opens the drop window (at its stored left and top) when it is closed, closes it when open.
void MG_OpenDoropWindow();

// A new scrap window, given the stored top, left, width and height when a height is stored;
// nil when no scrap window is installed.
pf::Ref<ScrapWindowBase> MG_NewScrapWindow();

}  // namespace myglobal
