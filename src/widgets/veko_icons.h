#pragma once
// The vector icons of the shared components, drawn in a given colour.
//
// The drawings are the SVG files under :/veko_icons/ (src/widgets/icons):
// the box-message and new-chat-room icons, the product logo, and the plain
// glyphs the navigation bar uses (door, close, back arrow, search, ...).
// Glyphs are black line drawings; tinting replaces every drawn pixel's colour
// and keeps its coverage.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class VekoIcons {
 public:
  VekoIcons() = delete;

  // The box-message icon, accessibility label "veko_box_message".
  static QPixmap box_message(const QColor& color, const QSize& size = QSize(24, 24));
  // The new-chat-room icon, 24 x 24, accessibility label "veko_make_chatroom".
  static QPixmap make_chatroom(const QColor& color);

  static QString box_message_label() { return QStringLiteral("veko_box_message"); }
  static QString make_chatroom_label() { return QStringLiteral("veko_make_chatroom"); }

  // The resource path of a drawing by its file stem ("search" ->
  // ":/veko_icons/search.svg").
  static QString resourcePath(const QString& name);
  // The drawing at `size` logical pixels (device pixel ratio of the
  // application, at least 1), every pixel in `color`; null when it cannot be
  // read.
  static QPixmap tinted(const QString& name, const QColor& color, const QSize& size);
  // The same for a drawing at a resource path of its own (a screen's icons).
  static QPixmap tintedAt(const QString& path, const QColor& color, const QSize& size);
  // The drawing in its own colours (the logo), `height` high, width by aspect.
  static QPixmap original(const QString& name, int height);
};
