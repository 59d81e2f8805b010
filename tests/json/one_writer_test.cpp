// Every JSON text the application and the local service write comes from
// tixo::jsonText: no source outside foundation/json_write calls nlohmann's
// dump(), whose float form (1e-07) differs from ours (1e-7).

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(OneJsonWriter, NoSourceOutsideTheWriterCallsDump) {
  const QString root = QStringLiteral(TIXO_SOURCE_DIR);
  // Matches a call through a dot or an arrow, with or without a space before the bracket.
  static const QRegularExpression call(QStringLiteral("(\\.|->)dump\\s*\\("));
  QStringList found;
  int scanned = 0;
  for (const char* folder : {"src", "service", "engine", "runner", "bench"}) {
    QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // The path has no extension, so this skips both the writer's header and its source.
      if (path.contains(QStringLiteral("/src/foundation/json_write"))) continue;
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      ++scanned;
      const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Skips whole-line comments; a call named in a comment after code, or in a block comment,
        // still counts.
        if (line.startsWith(QStringLiteral("//"))) continue;
        if (call.match(line).hasMatch())
          found << path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(i + 1);
      }
    }
  }
  // A wrong root would yield no files and an empty list of finds, so the test would pass without
  // having looked at anything.
  EXPECT_GT(scanned, 100);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
