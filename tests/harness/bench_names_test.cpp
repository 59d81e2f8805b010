// The benchmark programs are named as the README says: bench/NAME builds
// build/<kind>/bench/NAME_bench.

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty string as an empty one.
QString textOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(BenchmarkNames, EachFolderBuildsItsNameBench) {
  const QString root = QStringLiteral(TIXO_SOURCE_DIR);
  const QDir bench(root + QStringLiteral("/bench"));
  int folders = 0;
  for (const QString& name : bench.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString cmake = textOf(bench.filePath(name + QStringLiteral("/CMakeLists.txt")));
    // A folder without a CMakeLists.txt is passed over and not counted.
    if (cmake.isEmpty()) continue;
    ++folders;
    // The trailing space ends the target's name: for a folder "x", "x_bench2" does not match.
    EXPECT_TRUE(cmake.contains(QStringLiteral("tixo_add_benchmark(") + name + QStringLiteral("_bench ")))
        << name.toStdString() << " does not build " << name.toStdString() << "_bench";
  }
  // With no folder counted, the loop would have checked nothing and still passed.
  EXPECT_GT(folders, 0);
  EXPECT_TRUE(
      textOf(root + QStringLiteral("/README.md")).contains(QStringLiteral("build/rel/bench/NAME_bench")));
}

}  // namespace
