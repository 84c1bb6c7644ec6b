#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <cstdio>
#include <map>

#include "platform/core/MsgBox.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/EventWindow.h"
#include "platform/ui/NestedLoops.h"
#include "platform/ui/Window.h"

namespace pf {
namespace {

QString Filter(const std::vector<DialogFileType>& types) {
  QStringList parts;
  for (const auto& t : types) {
    QStringList globs;
    for (const auto& e : t.extensions) globs << "*." + QString::fromStdString(e);
    parts << QString::fromStdString(t.name) + " (" + (globs.isEmpty() ? "*" : globs.join(' ')) +
                 ")";
  }
  return parts.join(";;");
}

std::vector<std::string> Names(const std::vector<DialogFileType>& types) {
  std::vector<std::string> n;
  for (const auto& t : types) n.push_back(t.name);
  return n;
}

QWidget* ParentWidget(Window* w) {
  return w ? w->TopWidget() : nullptr;
}

// The window a message box goes over: the one whose event raised it, else the front window
// (a timer's or a thread's box), while it shows; else none.
QWidget* MessageOwner() {
  std::shared_ptr<Window> w = EventWindowScope::Current();
  if (!w || !w->Visible()) w = Window::Front().Shared();
  return w && w->Visible() ? w->TopWidget() : nullptr;
}

QString BoxText(const std::string& text) {
  QString t = QString::fromStdString(text);
  return t.replace("\r\n", "\n").replace('\r', '\n');
}

// The text alone, centred over the box, and an OK button under it: with no icon to stand
// beside, Qt's own message box leaves the text off to the right.
QDialog* NewBox(QWidget* owner, const std::string& text) {
  auto* box = new QDialog(owner);
  box->setWindowTitle(QApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(20, 16, 20, 12);
  layout->setSpacing(12);
  auto* label = new QLabel(BoxText(text), box);
  label->setObjectName("MessageText");
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box);
  buttons->setCenterButtons(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
  layout->addWidget(buttons);
  box->setMinimumWidth(240);
  return box;
}

// The standing notice box of each topic; a box that was answered is gone or going.
std::map<std::string, QPointer<QDialog>>& Notices() {
  static std::map<std::string, QPointer<QDialog>> notices;
  return notices;
}

QDialog* StandingNotice(const std::string& topic) {
  auto it = Notices().find(topic);
  if (it == Notices().end()) return nullptr;
  QDialog* box = it->second.data();
  return box && box->isVisible() ? box : nullptr;
}

// A dialog's own loop, known to NestedLoops: the quit, or the window `owner` belongs to
// closing, rejects it. While a quit is on its way it does not open and counts as cancelled.
int RunDialog(QDialog& dialog, QWidget* owner) {
  if (!NestedLoops::MayStart(NestedLoops::Kind::Modal)) return QDialog::Rejected;
  QPointer<QDialog> guard(&dialog);
  NestedLoops::Scope scope(NestedLoops::Kind::Modal, owner, [guard] {
    if (guard) guard->reject();
  });
  return dialog.exec();
}

}  // namespace

void ShowMessageBox(const std::string& text) {
  if (DialogResponder* r = DialogResponder::Current()) {
    r->Answer(DialogRequest{"MsgBox", {}, text, {}, {}, {}, {}});
    return;
  }
  // Over its window the box holds that window only; Qt centres it there. The window may close
  // while the box shows (a quit from another window), taking the box with it.
  if (!NestedLoops::MayStart(NestedLoops::Kind::Modal)) {
    // The quit ends every box: what this one would have said goes to standard error.
    std::fprintf(stderr, "[MsgBox] %s\n", text.c_str());
    return;
  }
  QWidget* owner = MessageOwner();
  QPointer<QDialog> dialog = NewBox(owner, text);
  if (owner) dialog->setWindowModality(Qt::WindowModal);
  RunDialog(*dialog, owner);
  delete dialog.data();
}

void ShowNoticeBox(const std::string& topic, const std::string& text) {
  if (DialogResponder* r = DialogResponder::Current()) {
    r->Answer(DialogRequest{"Notice", topic, text, {}, {}, {}, {}});
    return;
  }
  if (QDialog* box = StandingNotice(topic)) {
    box->findChild<QLabel*>("MessageText")->setText(BoxText(text));
    box->adjustSize();
    box->raise();
    return;
  }
  // No parent: the box is the application's, so closing the window it opened over leaves it.
  QDialog* box = NewBox(nullptr, text);
  box->setObjectName("Notice");
  box->setWindowModality(Qt::NonModal);
  // What the user types goes on to the window they type in.
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
  // The quit takes standing notices with it.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, box, [box] { delete box; });
  box->adjustSize();
  if (QWidget* over = MessageOwner()) {
    QRect frame = box->frameGeometry();
    frame.moveCenter(over->frameGeometry().center());
    box->move(frame.topLeft());
  }
  QPointer<QDialog>& slot = Notices()[topic];
  if (slot) slot->deleteLater();  // answered, not yet gone
  slot = box;
  box->show();
  box->raise();
}

void RaiseNoticeBoxes() {
  for (const auto& [topic, box] : Notices())
    if (box && box->isVisible()) box->raise();
}

bool NoticeBoxStanding(const std::string& topic) {
  if (DialogResponder* r = DialogResponder::Current()) return r->NoticeStanding(topic);
  return StandingNotice(topic) != nullptr;
}

void InstallMessageBoxSink() {
  SetMsgBoxSink(&ShowMessageBox);
  SetNoticeSink({&ShowNoticeBox, &NoticeBoxStanding});
}

std::string GetOpenFile(const std::vector<DialogFileType>& types, const std::string& title,
                        Window* parent) {
  if (DialogResponder* r = DialogResponder::Current()) {
    DialogAnswer a = r->Answer(DialogRequest{"OpenFile", title, {}, {}, {}, Names(types), {}});
    return a.ok ? a.path : std::string();
  }
  QFileDialog d(ParentWidget(parent), QString::fromStdString(title), {}, Filter(types));
  d.setFileMode(QFileDialog::ExistingFile);
  if (RunDialog(d, ParentWidget(parent)) != QDialog::Accepted || d.selectedFiles().isEmpty())
    return {};
  return d.selectedFiles().first().toStdString();
}

std::string GetSaveFile(const std::vector<DialogFileType>& types, const std::string& defaultName,
                        const std::string& title, Window* parent, const std::string& startFolder) {
  if (DialogResponder* r = DialogResponder::Current()) {
    DialogAnswer a =
        r->Answer(DialogRequest{"SaveAs", title, {}, startFolder, defaultName, Names(types), {}});
    return a.ok ? a.path : std::string();
  }
  // A name alone opens at the platform's folder; a folder before it opens there.
  std::string start = defaultName;
  if (!startFolder.empty())
    start = startFolder + (startFolder.back() == '/' ? "" : "/") + defaultName;
  QFileDialog d(ParentWidget(parent), QString::fromStdString(title), QString::fromStdString(start),
                Filter(types));
  d.setAcceptMode(QFileDialog::AcceptSave);
  if (RunDialog(d, ParentWidget(parent)) != QDialog::Accepted || d.selectedFiles().isEmpty())
    return {};
  return d.selectedFiles().first().toStdString();
}

std::string SelectFolder(const std::string& title, const std::string& prompt,
                         const std::string& startFolder, Window* parent,
                         const std::string& acceptCaption) {
  if (DialogResponder* r = DialogResponder::Current()) {
    DialogAnswer a =
        r->Answer(DialogRequest{"SelectFolder", title, prompt, startFolder, {}, {}, acceptCaption});
    return a.ok ? a.path : std::string();
  }
  QFileDialog d(ParentWidget(parent), QString::fromStdString(title),
                QString::fromStdString(startFolder));
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly);
  if (!prompt.empty()) d.setLabelText(QFileDialog::LookIn, QString::fromStdString(prompt));
  if (!acceptCaption.empty())
    d.setLabelText(QFileDialog::Accept, QString::fromStdString(acceptCaption));
  if (RunDialog(d, ParentWidget(parent)) != QDialog::Accepted || d.selectedFiles().isEmpty())
    return {};
  return d.selectedFiles().first().toStdString();
}

}  // namespace pf
