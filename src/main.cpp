#include "app/App.h"
#include "app/AppLauncher.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/QueueHooks.h"
#include "intake/DropWindow.h"
#include "items/MItemInfoWindow.h"
#include "links/FilterModule.h"
#include "links/MakeRenbanList.h"
#include "prefswindow/Kankyou.h"
#include "scripts/ScriptLoader.h"
#include "scripts/ScriptRunners.h"
#include "windows/about/applemenu.h"
#include "windows/info/InfoWindow.h"
#include "windows/log/LogWindow.h"
#include "windows/scrap/ScrapWindow.h"

int main(int argc, char** argv) {
  // The download window, the drop and scrap windows, the log, information and about windows, the
  // preferences window, the script loaders and the URL filter sets sit above the application shell,
  // so they plug in before start-up.
  DownloadWindow::Install();
  MItemInfoWindow::Install();
  LogWindow::Install();
  applemenu::Install();
  InfoWindow::Install();
  DropWindow::Install();
  ScrapWindow::Install();
  DownloadWindow::Hooks().refererScript = myglobal::MG_ScriptReferer;
  ScriptLoader::Install();
  Kankyou::Install();
  App::Hooks().filterSet = FilterModule::MG_FilterSet;
  App::Hooks().filtering = FilterModule::MG_Filtering;
  QueueHooks::SetSequenceExpander(
      [](const std::string& line, std::vector<std::string>& list, int mode) {
        return myglobal::MG_MakeRenbanList(line, list, mode);
      });
  QueueHooks::SetSequenceSizer(
      [](const std::string& line) -> std::optional<QueueHooks::SequenceSize> {
        const auto size = myglobal::MG_RenbanSize(line);
        if (!size) return std::nullopt;
        return QueueHooks::SequenceSize{size->urls, size->bytes};
      });
  return AppLauncher::Main(argc, argv);
}
