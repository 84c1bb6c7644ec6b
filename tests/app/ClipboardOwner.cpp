// clipboard_owner TEXT: puts TEXT on the X clipboard and keeps it there (an X clipboard lives
// as long as its owner) until SIGTERM or 60 seconds have passed.
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: clipboard_owner TEXT\n");
    return 2;
  }
  QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[1]));
  QTimer::singleShot(60000, &app, &QGuiApplication::quit);
  return QGuiApplication::exec();
}
