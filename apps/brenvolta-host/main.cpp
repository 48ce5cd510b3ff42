// brenvolta-host: a desktop program that plays Word's part. It opens Word documents
// (.docx, .docm, .dotx, .dotm) read-only on screen and connects the registered
// add-ins, whose ribbon tab, menu and command bar then work on the open documents.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "host/host_window.h"
#include "hosting/word_host.h"

int main(int argc, char** argv) {
  // The result viewer's browser shares its drawing contexts; it must be said first.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brenvolta Host"));
  // The window hides while a conversion runs; the program ends when the window closes.
  QApplication::setQuitOnLastWindowClosed(false);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Shows Word documents and runs the Brenvolta add-in on them."));
  parser.addHelpOption();
  QCommandLineOption no_add_ins(QStringLiteral("no-add-ins"), QStringLiteral("Start without the add-ins."));
  parser.addOption(no_add_ins);
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Documents to open."), QStringLiteral("[files...]"));
  parser.process(app);

  brv::host::HostWindow::Options options;
  options.add_in_library = brv::default_add_in_library();
  options.load_add_ins = !parser.isSet(no_add_ins);
  brv::host::HostWindow window(std::move(options));
  window.show();
  const QStringList files = parser.positionalArguments();
  QTimer::singleShot(0, &window, [&window, files] {
    window.start();
    window.run_command([&window, files] {
      for (const QString& f : files) window.open_document(f);
    });
  });
  return QApplication::exec();
}
