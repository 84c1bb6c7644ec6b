/*
 * Turns Qt's drag data into text and file paths and back, and runs outgoing drags. Reading a drop
 * and testing what a drag offers follow one rule: a local file outranks text. Drag hands the item
 * to a runner if one is set; otherwise it runs Qt's own drag loop.
 */
#include "platform/ui/DragItem.h"

#include <QDrag>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>

#include "platform/ui/NestedLoops.h"

namespace pf {
namespace {

// An empty runner, the initial state, means real drags.
DragItem::Runner& CurrentRunner() {
  static DragItem::Runner runner;
  return runner;
}

}  // namespace

DragItem DragItem::FromMime(const QMimeData& mime, bool ownDrag) {
  DragItem d;
  d.ownDrag_ = ownDrag;
  for (const QUrl& u : mime.urls()) {
    if (u.isLocalFile()) d.files_.push_back(u.toLocalFile().toStdString());
  }
  // Qt 6 reads a URL list as text too: a link dragged from a browser as a URL only is text,
  // a file's "file://" URL is not.
  if (d.files_.empty() && mime.hasText()) d.text_ = mime.text().toStdString();
  return d;
}

bool DragItem::OffersFiles(const QMimeData& mime) {
  const QList<QUrl> urls = mime.urls();
  return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

bool DragItem::OffersText(const QMimeData& mime) {
  return !OffersFiles(mime) && mime.hasText();
}

bool DragItem::Takes(const QMimeData& mime, bool text, bool files) {
  // Files decide alone: a file drag over a target with text true and files false is refused, even
  // if it carries text too.
  return OffersFiles(mime) ? files : text && OffersText(mime);
}

void DragItem::AcceptAsCopy(QDropEvent& e) {
  for (const Qt::DropAction a : {Qt::CopyAction, Qt::LinkAction})
    if (e.possibleActions() & a) {
      e.setDropAction(a);
      e.accept();
      return;
    }
  e.acceptProposedAction();
}

bool DragItem::NextItem() {
  // With two files, the first call moves current_ from 0 to 1; the second sets it to 2, past the
  // end, so FolderItemAvailable turns false.
  if (current_ + 1 >= files_.size()) {
    current_ = files_.size();
    return false;
  }
  ++current_;
  return true;
}

std::unique_ptr<QMimeData> DragItem::ToMime() const {
  auto mime = std::make_unique<QMimeData>();
  if (!text_.empty()) mime->setText(QString::fromStdString(text_));
  QList<QUrl> urls;
  for (const auto& f : files_) urls << QUrl::fromLocalFile(QString::fromStdString(f));
  if (!urls.isEmpty()) mime->setUrls(urls);
  return mime;
}

void DragItem::Drag(QWidget* source) const {
  if (CurrentRunner()) {
    CurrentRunner()(*this, source);
    return;
  }
  if (!NestedLoops::MayStart(NestedLoops::Kind::Drag)) return;
  auto* drag = new QDrag(source);
  // The QDrag takes ownership of the data, hence the release.
  drag->setMimeData(ToMime().release());
  // The quit or the source's window closing cancels it: the drop goes nowhere.
  NestedLoops::Scope scope(NestedLoops::Kind::Drag, source, [] { QDrag::cancel(); });
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

DragItem::Runner DragItem::SetRunner(Runner runner) {
  // The old runner is returned so that a caller can put it back later.
  Runner old = std::move(CurrentRunner());
  CurrentRunner() = std::move(runner);
  return old;
}

}  // namespace pf
