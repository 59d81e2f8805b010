#include "box/lists/box_list_screens.h"

#include "box/lists/layout_box_all_list_view_mobile.h"
#include "box/lists/layout_navigation_frame.h"
#include "foundation/labels.h"
#include "shell/navigator.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_nav_bar.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QVariant>

namespace box_list_screens {

QString toString(BoxPageType type) {
  return type == BoxPageType::boxMessage ? QStringLiteral("BoxPageType.boxMessage")
                                         : QStringLiteral("BoxPageType.boxDocument");
}

namespace {

QVariant closeValue(std::function<void()> onClose) {
  return QVariant::fromValue(BoxCloseAction{std::move(onClose)});
}

}  // namespace

QVariantMap editArgs(std::function<void()> onClose, BoxMainPtr box) {
  return {{QString::fromLatin1(kOnClose), closeValue(std::move(onClose))},
          {QString::fromLatin1(kBoxMain), QVariant::fromValue(std::move(box))}};
}

QVariantMap checkArgs(std::function<void()> onClose, BoxMainPtr box, QStringList treeTabs,
                      bool allowResponseList) {
  QVariantMap args = editArgs(std::move(onClose), std::move(box));
  args.insert(QString::fromLatin1(kTreeTabs), treeTabs);
  args.insert(QString::fromLatin1(kAllowResponseList), allowResponseList);
  return args;
}

QVariantMap fillInArgs(std::function<void()> onClose, BoxUserResponsePtr response) {
  return {{QString::fromLatin1(kOnClose), closeValue(std::move(onClose))},
          {QString::fromLatin1(kResponse), QVariant::fromValue(std::move(response))},
          {QString::fromLatin1(kIsFromList), false}};
}

std::function<void()> closeActionOf(const QVariantMap& args) {
  return args.value(QString::fromLatin1(kOnClose)).value<BoxCloseAction>().run;
}

BoxMainPtr boxOf(const QVariantMap& args) {
  return args.value(QString::fromLatin1(kBoxMain)).value<BoxMainPtr>();
}

BoxUserResponsePtr responseOf(const QVariantMap& args) {
  return args.value(QString::fromLatin1(kResponse)).value<BoxUserResponsePtr>();
}

QWidget* makePlaceholderPage(const QString& name, const QString& title, std::function<void()> onClose) {
  auto* page = new QWidget;
  page->setObjectName(name);
  page->setAccessibleDescription(name);
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions bar;
  bar.onCloseEvent =
      onClose ? std::move(onClose) : std::function<void()>([] { tixo::shell::navigator().pop(); });
  column->addWidget(new VekoNavigationBar(VekoAppBarType::setting, title, bar, page));
  auto* text = new QLabel(getLocalizedLabel(QStringLiteral("screen_preparing_desc")), page);
  text->setObjectName(QStringLiteral("placeholder_text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setFont(lib_veko_ui::vekoFont(15));
  text->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
  column->addStretch(2);
  column->addWidget(text);
  column->addStretch(3);
  return page;
}

namespace {

// A placeholder for a screen the lists open, titled with the box it was
// opened for.
void registerPlaceholder(const char* name) {
  const QString screen = QString::fromLatin1(name);
  if (tixo::shell::hasScreen(screen)) return;
  tixo::shell::registerScreen(screen, [screen](const QVariantMap& args) {
    QString title = getLocalizedLabel(QStringLiteral("screen_preparing"));
    if (const BoxMainPtr box = boxOf(args); box && !box->title.isEmpty()) {
      title = box->title;
    } else if (const BoxUserResponsePtr r = responseOf(args)) {
      if (const BoxMainPtr parent = r->parentBox(); parent && !parent->title.isEmpty()) title = parent->title;
    }
    return makePlaceholderPage(screen, title, closeActionOf(args));
  });
}

}  // namespace

void installBoxListScreens() {
  tixo::shell::registerScreen(QString::fromLatin1(kNavigationFrame),
                              [](const QVariantMap&) { return new LayoutNavigationFrame; });
  tixo::shell::registerScreen(QString::fromLatin1(kAllBoxesMobile),
                              [](const QVariantMap&) { return new LayoutBoxAllListViewMobile; });
  registerPlaceholder(kEditView);
  registerPlaceholder(kFormView);
  registerPlaceholder(kCheckView);
  registerPlaceholder(kFillInView);
}

}  // namespace box_list_screens
