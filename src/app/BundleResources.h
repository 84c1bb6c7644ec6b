#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Sound.h"

// The pictures and the end sound bundled with the application, found by their file names
// in the resources folder. A picture that did not load is tried again on the next call;
// once loaded it is kept for the run. The end sound is tried once per run.
namespace Bundle {

pf::Ref<pf::Picture> SF();
pf::Ref<pf::Picture> IE();
pf::Ref<pf::Picture> CM();
pf::Ref<pf::Picture> MZ();
pf::Ref<pf::Picture> OW();
pf::Ref<pf::Picture> IC();
pf::Ref<pf::Picture> OP();
pf::Ref<pf::Picture> NN();
pf::Ref<pf::Picture> FF();
pf::Ref<pf::Picture> extractor();
pf::Ref<pf::Picture> Info();
pf::Ref<pf::Picture> Spref();
pf::Ref<pf::Picture> openfolder();
pf::Ref<pf::Picture> ScriptIcon();
pf::Ref<pf::Picture> back();
pf::Ref<pf::Picture> back2();
pf::Ref<pf::Picture> Drop4();
pf::Ref<pf::Picture> Drop4over();
pf::Ref<pf::Picture> QuorvinTitle();
pf::Ref<pf::Sound> endbeep();

// The icon of the quick-menu button for Pref.DefaultBrowser 0 to 8; nil outside that
// range, where the button keeps its extractor icon.
pf::Ref<pf::Picture> BrowserIcon(int defaultBrowser);

// Tests replace the loaders (by file name) and forget what was cached; empty loaders
// restore the platform's.
using PictureLoader = std::function<pf::Ref<pf::Picture>(const std::string& name)>;
using SoundLoader = std::function<pf::Ref<pf::Sound>(const std::string& name)>;
void SetLoaders(PictureLoader pictures, SoundLoader sounds);
// Forgets every cached picture and the end sound (the end of a run).
void MP_Release();

}  // namespace Bundle
