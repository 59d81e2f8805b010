#pragma once
// Fixtures of the list component tests: a loopback picture server with one
// coloured square per address, the signed-in member and pooled members, and
// rendering helpers that write PNGs for review beside the test program.

#include "models/model_user.h"
#include "support/fake_http_server.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace widgets_lists_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("G1");

// A PNG square of that colour.
QByteArray pngOf(const QColor& color, int side = 64);

class PictureServer {
 public:
  PictureServer();
  // The address of a picture of that colour ("/pic?c=RRGGBB").
  QString address(const QColor& color) const;
  // An address that answers 404.
  QString missing() const;
  tixo::test::FakeHttpServer& server() { return server_; }

 private:
  tixo::test::FakeHttpServer server_;
};

// Sets the signed-in member (code 7 of group G1) on the interface holder.
UserPtr signIn(const QString& type = QStringLiteral("1"));
// A member of G1 in the holder's pool with that picture.
UserPtr pooled(const QString& code, const QString& picture, const QString& name = QStringLiteral("member"));

// Shows the widget at that width (height from its hint or the given one),
// lets layouts settle, and returns it laid out.
void showAt(QWidget* widget, int width, int height = 0);
// Waits (real time) until done() or the bound passes, then lets fades end.
bool settle(const std::function<bool()>& done);
// Writes the widget's picture to <test dir>/screens/<name>.png; true on success.
bool savePng(QWidget* widget, const QString& name);

}  // namespace widgets_lists_test
