#pragma once
// Shared helpers of the fill-in item tests: the signed-in member, items in
// the box holder, and a page widget that hosts the controls the way the
// page layer will.

#include "box/answer/box_input_item.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace box_answer_test {

inline BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

inline void signInMember() {
  static UserPtr me;
  me = std::make_shared<User>(User::Init{
      .groupCode = QStringLiteral("3"), .userCode = QStringLiteral("7"), .userName = QStringLiteral("나")});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
}

// An item added to the holder on page 1.
inline MovableBoxDataPtr item(const QString& type, const QString& name, QRectF at, std::int64_t parent = -1) {
  MovableBoxDataPtr made = holder().addBox(1);
  made->type = type;
  made->name = name;
  made->px = at.x();
  made->py = at.y();
  made->width = at.width();
  made->height = at.height();
  made->parentIndex = parent;
  made->bNecessity = true;
  made->color = 0xFFBFCDDE;
  return made;
}

inline MovableBoxDataPtr radio(const QString& name, QRectF at, QStringList options, bool multiple = false) {
  MovableBoxDataPtr group = item(QStringLiteral("radio"), name, at);
  group->isAlterFlag = multiple;
  for (qsizetype k = 0; k < options.size(); ++k) {
    group->radioItems.append(tixo::Json{{"name", options[k].toStdString()}, {"value", false}});
    item(QStringLiteral("checkbox"), options[k], QRectF(20 + 120 * k, 10, 36, 36), group->index);
  }
  return group;
}

// A white page of the given width for a 1280-unit page space.
class Page : public QWidget {
 public:
  explicit Page(int width, double aspect = 1.414) {
    resize(width, int(width * aspect));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }
  double scale() const { return width() / 1280.0; }
  BoxInputItem_static* add(const MovableBoxDataPtr& it, bool editable = true, bool review = false,
                           bool responseEdit = false, int approvalOrder = -1) {
    BoxInputItem_static::Options o;
    o.isEditable = editable;
    o.isReviewMode = review;
    o.isResponseEditMode = responseEdit;
    o.approvalOrder = approvalOrder;
    o.scale = scale();
    o.pageSize = QPointF(width(), height());
    auto* control = new BoxInputItem_static(o, it, this);
    control->show();
    return control;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Faint print lines, as a form's background would show them.
    QPainter p(this);
    p.setPen(QColor(0, 0, 0, 40));
    for (int y = 40; y < height(); y += 40) p.drawLine(20, y, width() - 20, y);
  }
};

// An empty PDF of one page or more of that size in points.
inline QByteArray blankPdf(QSizeF points, int pages = 1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(points, QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&writer);
  for (int i = 1; i < pages; ++i) writer.newPage();
  p.end();
  return bytes;
}

inline QString screenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return dir;
}

inline bool savePng(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  return widget->grab().save(screenDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace box_answer_test
