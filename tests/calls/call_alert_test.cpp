// The calls' alert as a user meets it: a layer over the root window whose
// button closes it.

#include "calls_support.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace calls_test;

namespace {

// Saves what the window shows when TIXO_CALLS_SHOTS names a folder (for
// looking at the layer by eye).
void shoot(QWidget& window, const QString& name) {
  const QString folder = qEnvironmentVariable("TIXO_CALLS_SHOTS");
  if (!folder.isEmpty()) window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A closed layer is hidden at once and deleted by the event loop.
void expectGone(QPointer<QWidget>& layer) {
  // The assertion returns from this helper only, so the calling test goes on after a failure. A
  // QPointer turns null when its object is destroyed, hence the null check before the call.
  ASSERT_TRUE(layer.isNull() || !layer->isVisible());
  // Hiding comes at once but deleteLater only posts an event. Sending the posted deletions here
  // makes the next check independent of a return to the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(layer.isNull());
}

// Searches all descendants by object name and gives null while no alert is up, so a test can poll
// it until one appears.
QWidget* alertIn(QWidget& window) {
  return window.findChild<QWidget*>(QString::fromLatin1(tixo::calls::kCallAlertName));
}

}  // namespace

TEST(CallAlert, ItCoversTheRootWindowAndItsButtonClosesIt) {
  for (const QSize size : {QSize(390, 844), QSize(1024, 700)}) {
    SCOPED_TRACE(size.width());
    QWidget window;
    window.resize(size);
    window.show();
    // The layer is destroyed by its own closing, so a plain pointer would dangle by the time
    // expectGone looks at it.
    QPointer<QWidget> layer = tixo::calls::showCallAlert(QString::fromUtf8(tixo::calls::kCallApology));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->parentWidget(), &window);
    EXPECT_EQ(layer->geometry(), window.rect());
    auto* text = layer->findChild<QLabel*>(QStringLiteral("call_alert_text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QString::fromUtf8(tixo::calls::kCallApology));
    auto* ok = layer->findChild<QPushButton*>(QStringLiteral("call_alert_ok"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), tixo::foundation::veko_localization::getLocalizedLabel(QStringLiteral("ok")));
    // The card stays inside a phone-wide window.
    auto* card = layer->findChild<QWidget*>(QStringLiteral("call_alert_card"));
    ASSERT_TRUE(card);
    // Layout work runs from posted events, so they are handled before any size is read.
    tixo::test::spinEventLoop();
    EXPECT_LE(card->width(), size.width());
    EXPECT_TRUE(window.rect().contains(card->geometry()));
    // The whole wrapped text shows.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // Taken before the click, which hides the layer. The width in the name keeps the two rounds
    // apart: call_alert_390.png and call_alert_1024.png.
    shoot(window, QStringLiteral("call_alert_%1").arg(size.width()));
    QTest::mouseClick(ok, Qt::LeftButton);
    expectGone(layer);
  }
}

TEST(CallAlert, EscapeClosesIt) {
  QWidget window;
  window.resize(390, 844);
  window.show();
  QPointer<QWidget> layer = tixo::calls::showCallAlert(QStringLiteral("text"));
  ASSERT_TRUE(layer);
  QTest::keyClick(layer, Qt::Key_Escape);
  expectGone(layer);
}

TEST_F(CallsTest, AFailedOfferShowsTheApologyOverTheRootWindow) {
  // SetUp installed a presenter that only collects texts in apologies_. With that one still in
  // place no widget would appear and the wait below would run out.
  tixo::calls::Signaling::setApologyPresenter({});  // the shipped alert
  // Set before the invite, so the connection made for it already carries the failure when its
  // offer is asked for.
  engine_.onConnectionMade = [](tixo::platform::FakePeerConnection& c) { c.failOffer = true; };
  QWidget window;
  window.resize(390, 844);
  window.show();
  auto peer = openPeer();
  auto signaling = openSignaling();
  tixo::detach(signaling->invite(kPeer, QStringLiteral("audio"), false), QStringLiteral("test invite"));
  // The invite runs detached, so the test waits for its visible result, the alert, rather than for
  // the coroutine's end.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return alertIn(window) != nullptr; }));
  QPointer<QWidget> layer = alertIn(window);
  EXPECT_EQ(layer->findChild<QLabel*>(QStringLiteral("call_alert_text"))->text(),
            QString::fromUtf8(tixo::calls::kCallApology));
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("call_alert_ok")), Qt::LeftButton);
  expectGone(layer);
}

namespace {

TEST(CallAlert, AnEnglishUserReadsTheApologyInEnglish) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  QWidget window;
  window.resize(390, 844);
  window.show();
  // The constant passed is the one the Korean case sees unchanged in the label, so the translation
  // happens behind showCallAlert and not in its caller.
  QPointer<QWidget> layer = tixo::calls::showCallAlert(QString::fromUtf8(tixo::calls::kCallApology));
  ASSERT_TRUE(layer);
  auto* text = layer->findChild<QLabel*>(QStringLiteral("call_alert_text"));
  ASSERT_TRUE(text);
  // Spelled out instead of looked up, so a missing translation cannot pass by being compared with
  // itself.
  EXPECT_EQ(
      text->text(),
      QStringLiteral("Sorry, the call could not be connected. Please try again. We are working on smoother "
                     "calls."));
}

}  // namespace
