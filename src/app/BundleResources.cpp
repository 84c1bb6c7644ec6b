/*
 * Loads pictures and one sound by file name on demand and keeps them in a single cache shared by
 * the whole namespace. The named picture functions go through Picture, which returns the kept
 * reference or asks the installed loader, or the platform when none is installed. endbeep chooses
 * its loader the same way but remembers the attempt, not just the result. SetLoaders and
 * MP_Release empty the cache, so later calls load afresh.
 */
#include "app/BundleResources.h"

#include <map>

namespace Bundle {

namespace {

struct Cache {
  PictureLoader loadPicture;
  SoundLoader loadSound;
  std::map<std::string, pf::Ref<pf::Picture>> pictures;
  // Kept apart from the reference, since a null sound alone cannot tell a failed load from one not
  // yet tried.
  bool soundTried = false;
  pf::Ref<pf::Sound> sound;
};

Cache& State() {
  static Cache cache;
  return cache;
}

pf::Ref<pf::Picture> Picture(const std::string& name) {
  Cache& cache = State();
  // A new name inserts a null reference, and slot refers to the map's own element, so the
  // assignment below fills the cache. A loader that asks for another picture leaves slot valid;
  // one that calls MP_Release would destroy it.
  pf::Ref<pf::Picture>& slot = cache.pictures[name];
  // A picture that did not load is looked for again next time; a loaded one is kept.
  if (!slot) slot = cache.loadPicture ? cache.loadPicture(name) : pf::Picture::Open(name);
  return slot;
}

}  // namespace

pf::Ref<pf::Picture> SF() {
  return Picture("SF.pct");
}
pf::Ref<pf::Picture> IE() {
  return Picture("IE.pct");
}
pf::Ref<pf::Picture> CM() {
  return Picture("CM.pct");
}
pf::Ref<pf::Picture> MZ() {
  return Picture("MZ.pct");
}
pf::Ref<pf::Picture> OW() {
  return Picture("OW.pct");
}
pf::Ref<pf::Picture> IC() {
  return Picture("IC.pct");
}
pf::Ref<pf::Picture> OP() {
  return Picture("OP.pct");
}
pf::Ref<pf::Picture> NN() {
  return Picture("NN.pct");
}
pf::Ref<pf::Picture> FF() {
  return Picture("FF.pct");
}
pf::Ref<pf::Picture> extractor() {
  return Picture("extractor.pct");
}
pf::Ref<pf::Picture> Info() {
  return Picture("Info.pct");
}
pf::Ref<pf::Picture> Spref() {
  return Picture("Spref.pct");
}
pf::Ref<pf::Picture> openfolder() {
  return Picture("openfolder.bmp");
}
pf::Ref<pf::Picture> ScriptIcon() {
  return Picture("ScriptIcon.bmp");
}
pf::Ref<pf::Picture> back() {
  return Picture("back.pct");
}
pf::Ref<pf::Picture> back2() {
  return Picture("back2.pct");
}
pf::Ref<pf::Picture> Drop4() {
  return Picture("Drop4.pct");
}
pf::Ref<pf::Picture> Drop4over() {
  return Picture("Drop4over.pct");
}
pf::Ref<pf::Picture> QuorvinTitle() {
  return Picture("QuorvinTitle.pct");
}

pf::Ref<pf::Sound> endbeep() {
  Cache& cache = State();
  if (!cache.soundTried) {
    cache.soundTried = true;  // once per run, also when it fails
    cache.sound = cache.loadSound ? cache.loadSound("endbeep.wav") : pf::Sound::Open("endbeep.wav");
  }
  return cache.sound;
}

// The numbers follow the reader table in BrowserURL.cpp: 6 gives OP.pct here and GetUrlOpera
// there.
pf::Ref<pf::Picture> BrowserIcon(int defaultBrowser) {
  switch (defaultBrowser) {
    case 0:
      return SF();
    case 1:
      return IE();
    case 2:
      return CM();
    case 3:
      return MZ();
    case 4:
      return OW();
    case 5:
      return IC();
    case 6:
      return OP();
    case 7:
      return NN();
    case 8:
      return FF();
    default:
      return nullptr;
  }
}

void SetLoaders(PictureLoader pictures, SoundLoader sounds) {
  // Released first, so that nothing from the old loaders is served after the switch.
  MP_Release();
  State().loadPicture = std::move(pictures);
  State().loadSound = std::move(sounds);
}

void MP_Release() {
  Cache& cache = State();
  cache.pictures.clear();
  // Without this, endbeep would return the emptied reference and not load again.
  cache.soundTried = false;
  cache.sound.Reset();
}

}  // namespace Bundle
