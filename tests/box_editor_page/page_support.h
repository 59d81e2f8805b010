#pragma once
// Shared helpers of the page layer tests: the signed-in member "7" of group
// "3", items in the box holder, a page-only harness (the item layer over a
// white page on the offscreen platform, no screen around it), synthetic
// pointer gestures sent to the widget that takes them, and a recorder for
// the editor's dialogs.

#include "box/editor/box_key_state.h"
#include "box/editor/view/box_editor_hooks.h"
#include "box/editor/view/movable_box_screen.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace box_page_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");

inline BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

inline UserPtr signInMember() {
  static UserPtr me;
  me = std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = kMe, .userName = QStringLiteral("나")});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  return me;
}

inline MovableBoxDataPtr item(QRectF at, const QString& type = QStringLiteral("text"),
                              const QString& name = {}, std::int64_t page = 1, std::int64_t parent = -1) {
  MovableBoxDataPtr made = holder().addBox(page);
  made->type = type;
  made->name = name;
  made->px = at.x();
  made->py = at.y();
  made->width = at.width();
  made->height = at.height();
  made->parentIndex = parent;
  made->color = 0xFF7A9CC6;
  return made;
}

inline QStringList undoCodes() {
  QStringList out;
  for (const auto& e : holder().undoBuffer) out << e.code;
  return out;
}

// The item layer alone over a white page: the page's corner at `offset`,
// a page of 1280 x 1810 units shown at `scale`.
class PageHarness {
 public:
  explicit PageHarness(double scale = 1, QPointF offset = QPointF(), MovableBoxScreen::Options options = {})
      : host_(new Host) {
    host_->resize(1400, 1900);
    layer = new MovableBoxScreen(holder(), keys, std::move(options), host_.get());
    layer->setGeometry(host_->rect());
    layer->setPage(1, offset, scale, QSizeF(1280 * scale, 1810 * scale));
    host_->show();
    QApplication::processEvents();
  }
  QWidget* host() const { return host_.get(); }

  // Holds or releases a key as the editor's key handler would report it.
  void hold(tixo::box::box_keys::LogicalKey key) {
    keys.updateKey({tixo::box::box_keys::KeyEventKind::down, key});
  }
  void release(tixo::box::box_keys::LogicalKey key) {
    keys.updateKey({tixo::box::box_keys::KeyEventKind::up, key});
  }

  // A drag on `target` (the widget that takes it) through the points, in
  // the layer's coordinates, with a move per step.
  void drag(QWidget* target, const QList<QPointF>& points) {
    const auto local = [&](QPointF p) { return target->mapFrom(layer, p.toPoint()); };
    QTest::mousePress(target, Qt::LeftButton, {}, local(points.first()));
    for (qsizetype i = 1; i < points.size(); ++i) QTest::mouseMove(target, local(points.at(i)));
    QTest::mouseRelease(target, Qt::LeftButton, {}, local(points.last()));
  }
  void drag(const QList<QPointF>& points) { drag(layer, points); }
  void tap(QPointF at) { QTest::mouseClick(layer, Qt::LeftButton, {}, at.toPoint()); }

  KEY_INTERFACE_PROVIDER keys;
  MovableBoxScreen* layer = nullptr;

 private:
  class Host : public QWidget {
   protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
  };
  std::unique_ptr<QWidget> host_;
};

// Types the text into the widget as key presses carrying each character
// (QTest's own typing knows only ASCII keys).
inline void typeText(QWidget* field, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
  }
}

// The questions the attribute editor asked through the function it was
// given (the editor's rules take their dialog as a parameter), answered by
// a script (the button index to press; 0 when the script has run out), and
// the editor's snacks.
struct AskedDialog {
  QString title;
  QString text;
  QStringList buttons;
};
class DialogRecorder {
 public:
  DialogRecorder() {
    tixo::box::box_editor_hooks::hooks().showTextSnack = [this](QWidget*, QString text) -> QCoro::Task<> {
      snacks.append(text);
      co_return;
    };
  }
  ~DialogRecorder() { tixo::box::box_editor_hooks::resetHooks(); }
  QList<AskedDialog> asked;
  QList<int> answers;
  QStringList snacks;
};

}  // namespace box_page_test
