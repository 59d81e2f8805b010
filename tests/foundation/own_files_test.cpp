// The list of files the program wrote into the documents and downloads
// folders: logout removes exactly those, never one the user chose in a save
// dialog, nothing outside the two folders, and the list itself goes too.

#include "foundation/own_files.h"
#include "foundation/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace tixo::platform;

QString write(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write("김학생의 파일");
  return path;
}

TEST(OwnFiles, LogoutRemovesTheProgramsFilesAndLeavesTheUsers) {
  const QString documents = documentsDir();
  const QString downloads = downloadsDir();
  const QString outside = QFileInfo(documents).absolutePath() + QStringLiteral("/elsewhere");

  struct Case {
    const char* what;
    QString path;
    bool own;
    bool chosenBefore;  // chosen in a save dialog before the program noted it
    bool chosenAfter;
    bool removed;
  };
  const std::vector<Case> cases{
      {"a box background", documents + QStringLiteral("/가정통신문.pdf"), true, false, false, true},
      {"the picked photos' PDF", documents + QStringLiteral("/사진.pdf"), true, false, false, true},
      {"an opened room file", downloads + QStringLiteral("/숙제 (1).hwp"), true, false, false, true},
      {"in a sub folder", documents + QStringLiteral("/box/배경.pdf"), true, false, false, true},
      {"saved through a dialog into documents", documents + QStringLiteral("/내 문서.pdf"), false, true,
       false, false},
      {"written there after the dialog chose it", documents + QStringLiteral("/내 답변.pdf"), true, true,
       false, false},
      {"chosen after the program wrote it", downloads + QStringLiteral("/보관.zip"), true, false, true,
       false},
      {"hers, never noted", downloads + QStringLiteral("/그녀의.txt"), false, false, false, false},
      {"outside the two folders", outside + QStringLiteral("/남의.pdf"), true, false, false, false},
  };
  for (const Case& c : cases) {
    write(c.path);
    if (c.chosenBefore) noteChosenFile(c.path);
    if (c.own) {
      EXPECT_EQ(noteOwnFile(c.path), c.path) << c.what;
    }
    if (c.chosenAfter) noteChosenFile(c.path);
  }
  // A path noted twice, and one noted but never written, change nothing.
  noteOwnFile(cases[0].path);
  noteOwnFile(documents + QStringLiteral("/never written.pdf"));
  ASSERT_TRUE(QFile::exists(ownFilesListPath()));
  EXPECT_EQ(QFileInfo(ownFilesListPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
            QFile::Permissions{});

  const QStringList removed = removeOwnFiles();
  QStringList expected;
  for (const Case& c : cases) {
    EXPECT_EQ(QFile::exists(c.path), !c.removed) << c.what;
    if (c.removed) expected.append(QDir::cleanPath(c.path));
  }
  expected.sort();
  EXPECT_EQ(removed, expected);
  EXPECT_FALSE(QFile::exists(ownFilesListPath())) << "the list names her files";
  // Nothing more goes at the next logout.
  EXPECT_EQ(removeOwnFiles(), QStringList{});
  EXPECT_TRUE(QFile::exists(cases[4].path));
}

TEST(OwnFiles, AListEditedToPointElsewhereRemovesNothingThere) {
  const QString victim = QFileInfo(documentsDir()).absolutePath() + QStringLiteral("/support-victim.txt");
  write(victim);
  const QString escaping = documentsDir() + QStringLiteral("/../support-victim.txt");
  noteOwnFile(escaping);  // cleaned: it lies outside, so it is not noted
  QFile list(ownFilesListPath());
  ASSERT_TRUE(list.open(QIODevice::Append));
  list.write(QString(u'+' + victim + u'\n').toUtf8());
  list.close();
  EXPECT_EQ(removeOwnFiles(), QStringList{});
  EXPECT_TRUE(QFile::exists(victim));
}

}  // namespace
