/*
 * Wraps the clipboard, the modifier keys, program launching and a few system answers. Replacements
 * for some of them sit in file-level variables, read at each call; while the modifier state,
 * opener or starter is empty, the real desktop is used. What ShowURL and LaunchFile accept goes on
 * to Launch, unless a set opener takes the URL, so a replaced starter sees those commands too.
 */
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pf {
namespace {

struct Mods {
  bool shift, option, command;
};
std::optional<Mods> g_mods;
UrlOpener g_opener;
ProgramStarter g_starter;
bool g_gestaltOk = true;
int g_gestaltValue = 0x1040;

// Asks the window system for the keys held now; keyboardModifiers() would give the state as of the
// last event Qt received.
Qt::KeyboardModifiers Now() {
  return QGuiApplication::queryKeyboardModifiers();
}

}  // namespace

std::string ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}
void SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
bool ClipboardHasText() {
  return !QGuiApplication::clipboard()->text().isEmpty();
}

bool ShiftKey() {
  return g_mods ? g_mods->shift : bool(Now() & Qt::ShiftModifier);
}
bool OptionKey() {
  return g_mods ? g_mods->option : bool(Now() & Qt::AltModifier);
}
bool CommandKey() {
  return g_mods ? g_mods->command : bool(Now() & Qt::ControlModifier);
}
bool ControlKey() {
  return CommandKey();
}

KeyboardOverride::KeyboardOverride(bool shift, bool option, bool command) {
  g_mods = Mods{shift, option, command};
}
KeyboardOverride::~KeyboardOverride() {
  g_mods.reset();
}

bool ShowURL(const std::string& url, const std::vector<std::string>& browsers) {
  const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || u.host().isEmpty() ||
      (scheme != "http" && scheme != "https" && scheme != "ftp"))
    return false;
  // The first browser found decides the result: if its start fails, neither later names nor the
  // opener is tried.
  for (const std::string& b : browsers) {
    const QString exe = QStandardPaths::findExecutable(QString::fromStdString(b));
    if (!exe.isEmpty()) return Launch(exe.toStdString(), {url});
  }
  if (g_opener) return g_opener(url);
  return Launch("xdg-open", {url});
}

bool Launch(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return false;
  // Comes before the lookup, so a replaced starter also receives programs that are not installed.
  if (g_starter) return g_starter(program, args);
  const QString exe = QString::fromStdString(program);
  // Only a bare name is looked up; one with a slash goes to startDetached as it is.
  if (!exe.contains('/') && QStandardPaths::findExecutable(exe).isEmpty()) return false;
  QStringList a;
  for (const auto& s : args) a << QString::fromStdString(s);
  return QProcess::startDetached(QString::fromStdString(program), a);
}

bool LaunchFile(const std::string& path) {
  if (path.empty()) return false;
  return Launch("xdg-open", {path});
}

// Returns the former opener so the caller can put it back; an empty one restores xdg-open.
UrlOpener SetUrlOpener(UrlOpener opener) {
  UrlOpener old = std::move(g_opener);
  g_opener = std::move(opener);
  return old;
}

ProgramStarter SetProgramStarter(ProgramStarter starter) {
  ProgramStarter old = std::move(g_starter);
  g_starter = std::move(starter);
  return old;
}

// On false, result keeps the caller's value.
bool Gestalt(const std::string& selector, int& result) {
  if (selector != "sysv" || !g_gestaltOk) return false;
  result = g_gestaltValue;
  return true;
}
void SetGestaltAnswer(bool ok, int value) {
  g_gestaltOk = ok;
  g_gestaltValue = value;
}
void ResetGestalt() {
  SetGestaltAnswer(true, 0x1040);
}

void Beep() {
  QApplication::beep();
}

}  // namespace pf
