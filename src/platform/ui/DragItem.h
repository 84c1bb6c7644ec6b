#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDropEvent;
class QMimeData;
class QWidget;

namespace pf {

// What is dragged: text and/or files. An incoming item is read with Text / FolderItem and
// NextItem (one entry per file, the text on the first); an outgoing one is filled by a DragRow
// handler and started by the layer.
class DragItem {
 public:
  DragItem() = default;
  // Reads a drop. `ownDrag` is true when the drag started in this application.
  static DragItem FromMime(const QMimeData& mime, bool ownDrag);
  // A drag of local files offers the files alone, though Qt also reads their URLs as text;
  // any other drag with text (a web link included) offers text.
  static bool OffersFiles(const QMimeData& mime);
  static bool OffersText(const QMimeData& mime);
  // Whether a target that takes text and/or files takes this drag.
  static bool Takes(const QMimeData& mime, bool text, bool files);
  // Accepts a drag or drop as a copy, else as a link: a source told of a move deletes what
  // was dragged out of it. A source that offers a move alone gets it.
  static void AcceptAsCopy(QDropEvent& e);

  bool TextAvailable() const { return !text_.empty(); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }

  // The current file as an absolute path; empty when the item carries no file.
  bool FolderItemAvailable() const { return current_ < files_.size(); }
  std::string FolderItem() const { return FolderItemAvailable() ? files_[current_] : ""; }
  // Moves to the next file; false when there is none.
  bool NextItem();
  void AddFolderItem(const std::string& path) { files_.push_back(path); }
  const std::vector<std::string>& FolderItems() const { return files_; }

  bool FromOwnDrag() const { return ownDrag_; }
  int DropLeft() const { return dropLeft_; }
  int DropTop() const { return dropTop_; }
  void SetDropPoint(int x, int y) {
    dropLeft_ = x;
    dropTop_ = y;
  }

  std::unique_ptr<QMimeData> ToMime() const;

  // Starts the drag from `source` and returns when it has ended (at once while a quit is on
  // its way). Tests replace the runner so that no drag loop runs.
  void Drag(QWidget* source) const;
  using Runner = std::function<void(const DragItem&, QWidget* source)>;
  static Runner SetRunner(Runner runner);

 private:
  std::string text_;
  std::vector<std::string> files_;
  size_t current_ = 0;
  bool ownDrag_ = false;
  int dropLeft_ = 0;
  int dropTop_ = 0;
};

}  // namespace pf
