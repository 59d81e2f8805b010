// The notes of the record editor as they are drawn: a note keeps the line
// breaks it was written with, and a word longer than the note's box (a
// link, a code) breaks inside the box; the row is as tall as what it draws.

#include "records/editor/edr_editor_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

using tixo::records::editor::edr_editor::EditorView;
using tixo::records::editor::edr_editor::Row;

const QString kLongLink = QStringLiteral(
    "https://school.example.org/portfolio/2024/2-3/environment-campaign/"
    "report-of-the-class-meeting-and-the-poster-contest-0123456789abcdef0123456789abcdef");

Row memberRow(QStringList notes) {
  Row row;
  row.kind = Row::Kind::member;
  row.code = QStringLiteral("400");
  row.title = QStringLiteral("김학생");
  row.studentCode = QStringLiteral("20");
  row.subtitle = QStringLiteral("2학년 3반 1번");
  row.notes = std::move(notes);
  return row;
}

// The row drawn by the view's own delegate, as the list paints it.
QImage paintedRow(EditorView& view, int row) {
  const QModelIndex index = view.rowModel()->index(row);
  QStyleOptionViewItem option;
  option.initFrom(view.viewport());
  const QSize size = view.itemDelegate()->sizeHint(option, index);
  option.rect = QRect(QPoint(0, 0), size);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  view.itemDelegate()->paint(&p, option, index);
  p.end();
  return image;
}

// The bands of rows that hold dark text pixels between x0 and x1.
int textBands(const QImage& image, int x0, int x1) {
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = std::max(0, x0); x < std::min(image.width(), x1) && !ink; ++x)
      ink = qGray(image.pixel(x, y)) < 110;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

// Whether dark text pixels lie right of x (past a note's box).
bool inkRightOf(const QImage& image, int x, int top, int bottom) {
  for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
    for (int i = x; i < image.width(); ++i)
      if (qGray(image.pixel(i, y)) < 110) return true;
  return false;
}

class NoteText : public ::testing::TestWithParam<int> {};

TEST_P(NoteText, LineBreaksAreKeptAndALongWordBreaksInsideTheBox) {
  const int width = GetParam();
  QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screens"));
  EditorView view;
  view.resize(width, 600);
  view.show();
  QApplication::processEvents();
  view.rowModel()->setRows({memberRow({QStringLiteral("첫째 줄\n둘째 줄\n셋째 줄"), kLongLink})});
  QApplication::processEvents();

  // Each written line is a line of its own.
  const QList<QStringList> lines = view.noteLinesOf(QStringLiteral("400"), QStringLiteral("20"));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(0),
            (QStringList{QStringLiteral("첫째 줄"), QStringLiteral("둘째 줄"), QStringLiteral("셋째 줄")}));
  EXPECT_GT(lines.at(1).size(), 1) << "the link stays on one line, wider than its box";
  EXPECT_EQ(lines.at(1).join(QString()), kLongLink) << "the link loses nothing where it breaks";

  const tixo::records::editor::edr_editor::RowGeometry g =
      tixo::records::editor::edr_editor::layoutRow(view.rowModel()->rowAt(0), view.viewport()->width());
  ASSERT_EQ(g.notes.size(), 2);
  const QImage painted = paintedRow(view, 0);
  // The three lines are drawn as three bands of text inside the first box.
  const QRect first = g.notes.at(0);
  const QImage firstBox = painted.copy(first.adjusted(1, 1, -1, -1));
  EXPECT_EQ(textBands(firstBox, 0, firstBox.width()), 3);
  // The link is drawn inside its box, in as many bands as it has lines.
  const QRect second = g.notes.at(1);
  EXPECT_FALSE(inkRightOf(painted, second.right() + 1, second.top(), second.bottom()))
      << "the link runs out of its box";
  const QImage secondBox = painted.copy(second.adjusted(1, 1, -1, -1));
  EXPECT_EQ(textBands(secondBox, 0, secondBox.width()), lines.at(1).size());
  // The row is tall enough for both boxes.
  EXPECT_GE(painted.height(), second.bottom());
  QApplication::processEvents();
  EXPECT_TRUE(view.grab().save(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/screens/record_notes_%1.png").arg(width)));
}

INSTANTIATE_TEST_SUITE_P(Widths, NoteText, ::testing::Values(390, 800, 1000));

}  // namespace
