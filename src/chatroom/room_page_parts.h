#pragma once
// Small pieces the room's own pages share: laid-out text lines with an
// ellipsis, plain labels in the shared font, the in-window dialog layer of
// the settings page and the notice cards (a dimmed ground under a card,
// never a window of its own, never blocking the event loop; tests install a
// presenter that answers at once), and the centred check mark and short text
// snack that confirm or refuse a change.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QWidget;

namespace tixo::chatroom {

// The text laid out in lines of at most `width`, at most maxLines of them,
// the last one ending in "…" when the text goes on.
QStringList textLines(const QString& text, const QFont& font, qreal width, int maxLines);

// A label in the shared font at a pixel size and weight.
QLabel* roomLabel(const QString& text, qreal pixelSize, QFont::Weight weight, QColor color,
                  QWidget* parent = nullptr);

// A dialog in the window (widgets/dialog_layer.h): a title, a text and the
// buttons left to right; the answer is the pressed button's index (-1 when
// the window or the screen went away).
struct RoomDialog {
  QString title;
  QString text;
  QStringList buttons;
};
using RoomDialogPresenter =
    std::function<void(QWidget* context, const RoomDialog& dialog, std::function<void(int)> answer)>;
// Installs a presenter (screen tests); an empty function restores the layer.
void setRoomDialogPresenter(RoomDialogPresenter presenter);
void showRoomDialog(QWidget* context, const RoomDialog& dialog, std::function<void(int)> answer);
QCoro::Task<int> askRoomDialog(QWidget* context, RoomDialog dialog);

// The common check mark, 100 x 100, centred across the window with its
// bottom at half the window's height.
void showRoomCheckMark(QWidget* context);
// A short text in the same box (a failure the user should know of).
void showRoomShortText(QWidget* context, const QString& text);

}  // namespace tixo::chatroom
