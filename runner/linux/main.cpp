// The Linux host of tixo: creates the QApplication, loads the application code
// from data/app.so beside the program, hands it the arguments and runs the loop.

#include "shell/app_main.h"

#include <QApplication>
#include <QLibrary>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  // QtWebEngine, which the application code brings in, needs shared GL
  // contexts set before the QApplication exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);

  QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so"));
  auto entry = reinterpret_cast<AppMainFunction>(library.resolve("app_main"));
  if (!entry) {
    std::fprintf(stderr, "tixo: cannot load the application code: %s\n", qPrintable(library.errorString()));
    return 1;
  }

  // The UTF-8 arguments after the program path.
  std::vector<QByteArray> utf8;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) utf8.push_back(arguments[i].toUtf8());
  std::vector<const char*> pointers;
  for (const auto& a : utf8) pointers.push_back(a.constData());

  if (const int rc = entry(int(pointers.size()), pointers.data()); rc != 0) return rc;
  return application.exec();
}
