#include "box/answer/sketch_layer_parts.h"

#include "api/upload_paths.h"
#include "domain/display_names.h"
#include "foundation/date_time.h"
#include "foundation/folders.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "widgets/veko_icons.h"

#include <QBuffer>
#include <QToolButton>

namespace box_sketch {

QToolButton* toolButton(const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  b->setIconSize(QSize(24, 24));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

void paintIcon(QToolButton* button, const QString& name, const QColor& color) {
  button->setIcon(QIcon(VekoIcons::tinted(name, color, QSize(24, 24))));
}

tixo::Json uploadRecord(const QString& path, const QString& fileName, qint64 size, QSize pixels) {
  const UserPtr me = model_hooks::loggedInUser();
  const QString code = me ? me->userCode : QStringLiteral("0");
  const QString name = me ? me->userName : QString();
  tixo::Json info = tixo::Json::object();
  info["content_type"] = "IMAGE";
  info["tag"] = "boxsketch";
  info["filename"] = fileName.toStdString();
  info["extension"] = "JPG";
  info["identifier"] = name.toStdString();
  info["filesize"] = size;
  info["imagesize"] = tixo::Json::array({pixels.width(), pixels.height()});
  tixo::Json d = tixo::Json::object();
  d["content_type"] = "IMAGE";
  d["msgcode"] = "undefined";
  d["usercode"] = code.toStdString();
  d["userinfomation"] = getUserNameFromInfomation(me).toStdString();
  d["index"] = 9999999;
  d["fileindex"] = 0;
  d["file"] = path.toStdString();
  d["thumb_w128"] = "";
  d["thumb_w256"] = "";
  d["infomation"] = info;
  d["time"] = tixo::DateTime::now().toString().toStdString();
  return d;
}

QByteArray renderPng(const SketchDrawing& drawing, const std::optional<QImage>& background, QSize size) {
  QByteArray png;
  const QImage picture = drawing.render(background, size);
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

QString sketchFilePath(int pageNumber) {
  return dio_helper::normalizeNFD2NFC(tixo::platform::documentsDir() + QStringLiteral("/TIXK_BOX_SKETCH_") +
                                      QString::number(pageNumber) + QStringLiteral(".png"));
}

}  // namespace box_sketch
