/*
 * Sets up what a list widget needs in a test: a server that paints a PNG from the colour in the
 * address, member records in the shared interface holder, and steps to show, await and save a
 * widget. signIn empties the pool before adding its own member, so it has to run before pooled,
 * whose entries it would otherwise discard. An address from PictureServer can be passed to pooled
 * as the member's picture; settle then gives the loading time to finish before savePng grabs the
 * result.
 */
#include "widgets_lists_support.h"

#include "state/veko_interface_provider.h"
#include "support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QUrlQuery>

namespace widgets_lists_test {

using namespace std::chrono_literals;

QByteArray pngOf(const QColor& color, int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  // The buffer writes into bytes through a pointer, so bytes must be declared first and outlive
  // it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

PictureServer::PictureServer() {
  server_.setResponder("/pic", [](const tixo::test::RecordedRequest& r) {
    const QUrlQuery query(QString::fromUtf8(r.query));
    const QColor color(QStringLiteral("#") + query.queryItemValue(QStringLiteral("c")));
    return tixo::test::FakeAnswer::text(pngOf(color), 200, "image/png");
  });
  server_.setAnswer("/missing", tixo::test::FakeAnswer::text("no", 404));
}

// The leading # is cut off because in an address it would start the fragment; the responder puts
// it back. Red becomes "?c=ff0000", and alpha is dropped.
QString PictureServer::address(const QColor& color) const {
  return server_.url(QStringLiteral("/pic"), false).toString() + QStringLiteral("?c=") +
         color.name(QColor::HexRgb).mid(1);
}

QString PictureServer::missing() const { return server_.url(QStringLiteral("/missing"), false).toString(); }

UserPtr signIn(const QString& type) {
  auto me = std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = kMe, .userName = QStringLiteral("나"), .userType = type});
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // One process may run several cases: start from an empty pool.
  holder.userPool.clear();
  holder.chatDataPersonal.clear();
  holder.userinfo = me;
  // Code that searches the pool instead of reading userinfo finds the signed-in member too.
  holder.userPool.append(me);
  return me;
}

UserPtr pooled(const QString& code, const QString& picture, const QString& name) {
  auto user = std::make_shared<User>(User::Init{.groupCode = kGroup,
                                                .userCode = code,
                                                .userName = name,
                                                .userImage = picture,
                                                .userImageThumb = picture,
                                                .userType = QStringLiteral("2")});
  VEKO_INTERFACE_INSTANCE().userPool.append(user);
  return user;
}

void showAt(QWidget* widget, int width, int height) {
  // A height of zero or less falls back to the size hint, with 10 as the floor: a plain widget's
  // hint of -1 gives 10.
  const int h = height > 0 ? height : std::max(widget->sizeHint().height(), 10);
  widget->resize(width, h);
  widget->show();
  QApplication::processEvents();
  QApplication::processEvents();
}

// The extra 200 ms run even when the wait failed, but the result tells only whether done() came
// true.
bool settle(const std::function<bool()>& done) {
  const bool ok = tixo::test::waitUntil(done);
  tixo::test::runEventLoopFor(200ms);  // the 100 ms fade-in ends
  return ok;
}

bool savePng(QWidget* widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace widgets_lists_test
