#include "app/AppLauncher.h"

#include <QApplication>
#include <memory>

#include "app/App.h"
#include "app/TermSignal.h"
#include "platform/io/FolderItem.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"

namespace AppLauncher {

namespace {
constexpr std::string_view kUrlMarker = "$URL ";
}  // namespace

Request ParseArguments(const std::vector<std::string>& args) {
  Request r;
  const std::string line = pf::JoinFields(args, " ");
  std::string text = pf::NthFieldB(line, kUrlMarker, 2);
  text = pf::ReplaceAllB(text, "\"", "");
  r.urlText = pf::ReplaceAllB(text, ",", "\r");
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].rfind("$URL", 0) == 0) break;  // the URLs begin here
    pf::FolderItem item(args[i]);
    if (item && item.Exists() && !item.Directory()) r.documents.push_back(item.AbsolutePath());
  }
  return r;
}

std::vector<SingleInstance::Message> Messages(const Request& request) {
  std::vector<SingleInstance::Message> m;
  if (!request.urlText.empty()) m.push_back({'U', request.urlText});
  for (const auto& d : request.documents) m.push_back({'D', d});
  return m;
}

FirstInstance::FirstInstance(App& app, SingleInstance& instance, const Request& request) {
  app.SetStartupDocuments(request.documents);
  instance.Received = [&app](const SingleInstance::Message& m) {
    if (m.kind == 'U')
      app.DeliverAppleEvent("misc", "uasw", m.data);
    else
      app.DeliverOpenDocument(m.data);
  };
  listening_ = instance.Listen();
  term_ = std::make_unique<TermSignal>([&app] { app.Quit(0); });
}

FirstInstance::~FirstInstance() = default;

int Main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setApplicationName("Quorvin");
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> args(argv, argv + argc);
  const Request request = ParseArguments(args);

  SingleInstance instance;
  if (instance.HandOver(Messages(request))) return 0;

  App app(args);
  FirstInstance first(app, instance, request);
  return app.Run();
}

}  // namespace AppLauncher
