#pragma once

#include <string>
#include <vector>

namespace pf {

class Window;

// A file type offered by an open or save dialog: a name and its extensions ("txt").
struct DialogFileType {
  std::string name;
  std::vector<std::string> extensions;
};

// Makes pf::MsgBox show a message box (plain text; CR breaks lines), and pf::Notice a notice
// box. While a DialogResponder exists, messages and notices go to it instead.
void InstallMessageBoxSink();
void ShowMessageBox(const std::string& text);
// A box with an OK button that runs no loop of its own and belongs to no window: it opens over
// the front window without taking the keyboard, and stands whatever window closes, until its
// OK (or the quit). While the box of `topic` stands, the text replaces its text. It comes to
// the front when it opens, when it grows and when a window is brought forward after it,
// never taking the keyboard.
void ShowNoticeBox(const std::string& topic, const std::string& text);
bool NoticeBoxStanding(const std::string& topic);
// Puts the standing notice boxes above every other window, without activating them.
void RaiseNoticeBoxes();

// The chosen file's absolute path, "" when cancelled. A parent makes the dialog a sheet.
std::string GetOpenFile(const std::vector<DialogFileType>& types, const std::string& title = {},
                        Window* parent = nullptr);
// `startFolder` is the folder the dialog opens at; empty for the platform's choice.
std::string GetSaveFile(const std::vector<DialogFileType>& types, const std::string& defaultName,
                        const std::string& title = {}, Window* parent = nullptr,
                        const std::string& startFolder = {});
// A folder chooser with title, prompt, start folder and the caption of its action button
// (Qt's own when empty); "" when cancelled.
std::string SelectFolder(const std::string& title, const std::string& prompt,
                         const std::string& startFolder, Window* parent = nullptr,
                         const std::string& acceptCaption = {});

}  // namespace pf
