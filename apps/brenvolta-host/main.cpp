// brenvolta-host: a desktop program that plays Word's part. It opens Word documents
// (.docx, .docm, .dotx, .dotm) read-only on screen and connects the registered
// add-ins, whose ribbon tab, menu and command bar then work on the open documents.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "host/host_window.h"
#include "hosting/word_host.h"
#include "platform/com/activation.h"
#include "platform/com/error_info.h"
#include "platform/com/hresult.h"
#include "platform/strings.h"

namespace {

// Registers an add-in library in the per-user class registry, or removes it, through
// its own exports (as the installer would); 0 on success.
int RegisterLibrary(const QString& file, bool registering) {
  namespace com = brv::com;
  const std::filesystem::path path = std::filesystem::absolute(file.toStdString());
  try {
    auto library = com::ComLibrary::load(path);
    const com::HRESULT hr = registering ? library->register_server() : library->unregister_server();
    if (com::failed(hr)) {
      std::fprintf(stderr, "brenvolta-host: %s: %s\n", path.c_str(), brv::to_utf8(com::hresult_message(hr)).c_str());
      return 1;
    }
  } catch (const com::ComError& e) {
    std::fprintf(stderr, "brenvolta-host: %s: %s\n", path.c_str(), brv::to_utf8(e.message()).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The result viewer's browser shares its drawing contexts; it must be said first.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Brenvolta Host"));
  QApplication::setApplicationVersion(QStringLiteral(BRV_VERSION));
  // The window hides while a conversion runs; the program ends when the window closes.
  QApplication::setQuitOnLastWindowClosed(false);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Shows Word documents and runs the Brenvolta add-in on them."));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption no_add_ins(QStringLiteral("no-add-ins"), QStringLiteral("Start without the add-ins."));
  parser.addOption(no_add_ins);
  QCommandLineOption register_library(QStringLiteral("register"),
                                      QStringLiteral("Register an add-in library (for example libBrenvoltax64.so) and exit."),
                                      QStringLiteral("library"));
  QCommandLineOption unregister_library(QStringLiteral("unregister"),
                                        QStringLiteral("Remove an add-in library's registration and exit."),
                                        QStringLiteral("library"));
  parser.addOption(register_library);
  parser.addOption(unregister_library);
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Documents to open."), QStringLiteral("[files...]"));
  parser.process(app);
  if (parser.isSet(register_library)) return RegisterLibrary(parser.value(register_library), true);
  if (parser.isSet(unregister_library)) return RegisterLibrary(parser.value(unregister_library), false);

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
