/*
 * Connects the box lists with the screens they open. One group of functions packs a close action
 * and a box or answer into a screen request, and another reads those values back out of a screen's
 * argument map. installBoxListScreens registers the pages behind the requests: two real list
 * pages, and simple titled placeholder pages for the edit, form, check and fill-in screens that
 * have none registered yet.
 */
#include "box/lists/box_list_screens.h"

#include "box/lists/layout_box_all_list_view_mobile.h"
#include "box/lists/layout_navigation_frame.h"
#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace tixo::box::box_list_screens {

QString toString(BoxPageType type) {
  return type == BoxPageType::boxMessage ? QStringLiteral("BoxPageType.boxMessage")
                                         : QStringLiteral("BoxPageType.boxDocument");
}

tixo::shell::ScreenRequest editScreen(std::function<void()> onClose, BoxMainPtr box) {
  // Any type containing "FORM" goes to the form screen, so "PUBLIC_FORM" and "FORM_BOXMESSAGE"
  // both do; a null box goes to the edit screen. The type is read before either return moves the
  // box away.
  if (box && box->type.contains(QLatin1String("FORM")))
    return tixo::shell::screen(
        tixo::routes::BoxFormArgs{.onClose = std::move(onClose), .boxMain = std::move(box)});
  return tixo::shell::screen(
      tixo::routes::BoxEditArgs{.onClose = std::move(onClose), .boxMain = std::move(box)});
}

tixo::shell::ScreenRequest checkScreen(std::function<void()> onClose, BoxMainPtr box, QStringList treeTabs,
                                       bool allowResponseList) {
  return tixo::shell::screen(tixo::routes::BoxCheckArgs{.onClose = std::move(onClose),
                                                        .boxMain = std::move(box),
                                                        .treeTabs = std::move(treeTabs),
                                                        .allowResponseList = allowResponseList});
}

// isFromList is fixed at false, so a caller that needs true has to build the arguments itself.
tixo::shell::ScreenRequest fillInScreen(std::function<void()> onClose, BoxUserResponsePtr response) {
  return tixo::shell::screen(tixo::routes::BoxFillInArgs{
      .onClose = std::move(onClose), .response = std::move(response), .isFromList = false});
}

// The edit, form and check screens share the keys of the close action and
// the box, the fill-in screen the close action's: the edit screen's
// arguments read them from any of the four.
std::function<void()> closeActionOf(const QVariantMap& args) {
  // Unreadable arguments give an empty function. Test the result before calling it, as calling an
  // empty std::function throws.
  const auto read = tixo::shell::readArgs<tixo::routes::BoxEditArgs>(args);
  return read ? read->onClose : std::function<void()>();
}

// Null means either that the arguments could not be read or that the screen was opened without a
// box; the two cannot be told apart here.
BoxMainPtr boxOf(const QVariantMap& args) {
  const auto read = tixo::shell::readArgs<tixo::routes::BoxEditArgs>(args);
  return read ? read->boxMain : nullptr;
}

BoxUserResponsePtr responseOf(const QVariantMap& args) {
  const auto read = tixo::shell::readArgs<tixo::routes::BoxFillInArgs>(args);
  return read ? read->response : nullptr;
}

// The page is created without a parent, so whoever receives it has to take ownership. The name is
// stored as object name and accessible description, which lets the page be found by its screen
// name.
QWidget* makePlaceholderPage(const QString& name, const QString& title, std::function<void()> onClose) {
  auto* page = new QWidget;
  page->setObjectName(name);
  page->setAccessibleDescription(name);
  // A plain child widget does not paint its own background, so without this the white set in the
  // palette below would not show.
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions bar;
  // Without a close action the bar's button pops the navigator, so the page can still be left.
  bar.onCloseEvent =
      onClose ? std::move(onClose) : std::function<void()>([] { tixo::shell::navigator().pop(); });
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting, title, bar, page));
  auto* text = new QLabel(getLocalizedLabel(QStringLiteral("screen_preparing_desc")), page);
  text->setObjectName(QStringLiteral("placeholder_text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setFont(widgets::lib_veko_ui::vekoFont(15));
  text->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
  // Stretches of 2 and 3 set the text a little above the middle: of 500 spare pixels, 200 go above
  // it and 300 below.
  column->addStretch(2);
  column->addWidget(text);
  column->addStretch(3);
  return page;
}

namespace {

// A placeholder for a screen the lists open, titled with the box it was
// opened for.
template <tixo::shell::ScreenArgs A>
void registerPlaceholder() {
  const QString screen = tixo::shell::screenName<A>();
  // A screen registered earlier under this name is kept. A real page therefore has to be
  // registered before installBoxListScreens runs for this test to spare it.
  if (tixo::shell::hasScreen(screen)) return;
  tixo::shell::registerScreen<A>([screen](const A& args) -> QWidget* {
    QString title = getLocalizedLabel(QStringLiteral("screen_preparing"));
    // Chosen at compile time, since the fill-in arguments have no boxMain member and reach the box
    // through their answer. An argument type used here needs onClose and either boxMain or
    // response. A missing box or an empty title leaves the general label.
    if constexpr (requires { args.boxMain; }) {
      if (args.boxMain && !args.boxMain->title.isEmpty()) title = args.boxMain->title;
    } else {
      if (args.response) {
        if (const BoxMainPtr parent = args.response->parentBox(); parent && !parent->title.isEmpty())
          title = parent->title;
      }
    }
    return makePlaceholderPage(screen, title, args.onClose);
  });
}

}  // namespace

void installBoxListScreens() {
  using namespace tixo::routes;
  // Unlike the placeholders, these two are registered without checking for an existing screen, and
  // their pages ignore the arguments.
  tixo::shell::registerScreen<NavigationFrameArgs>(
      [](const NavigationFrameArgs&) -> QWidget* { return new LayoutNavigationFrame; });
  tixo::shell::registerScreen<AllBoxesMobileArgs>(
      [](const AllBoxesMobileArgs&) -> QWidget* { return new LayoutBoxAllListViewMobile; });
  registerPlaceholder<BoxEditArgs>();
  registerPlaceholder<BoxFormArgs>();
  registerPlaceholder<BoxCheckArgs>();
  registerPlaceholder<BoxFillInArgs>();
}

}  // namespace tixo::box::box_list_screens
