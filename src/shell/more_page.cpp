/*
 * Builds the shopping tab's page in the constructor as one column without gaps: a navigation bar,
 * a search field inset at both sides, and a screen made from its route arguments. All three are
 * children of the page and go with it. The bar's settings event leads out through the navigator.
 */
#include "shell/more_page.h"

#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The search field's filled ground and hint colour.
constexpr QRgb kSearchFill = 0xFFF1F3F5u;
constexpr QRgb kSearchIconColor = 0xFF8A8A8Au;
constexpr int kSearchIconSize = 20;
// Rounded ends of the filled search field.
constexpr int kSearchRadius = 8;

}  // namespace

MoreView::MoreView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MoreView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  VekoNavigationBarOptions options;
  // The handler captures nothing and asks for navigator() when the event fires, so it uses the
  // navigator installed at that moment, not the one present when the page was made.
  options.onSettingEvent = [] {
    tixo::shell::navigator().push(
        tixo::routes::SettingScreenArgs{.caller = QString::fromLatin1(kSettingCaller)});
  };
  bar_ = new VekoNavigationBar(VekoAppBarType::shopping, getLocalizedLabel(QStringLiteral("shopping")),
                               std::move(options), this);
  layout->addWidget(bar_);

  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(kSearchMargin, 0, kSearchMargin, 0);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("more_search"));
  search_->setFixedHeight(kSearchHeight);
  search_->setPlaceholderText(getLocalizedLabel(QStringLiteral("search_input_hint")));
  search_->setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  search_->addAction(QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor::fromRgba(kSearchIconColor),
                                             QSize(kSearchIconSize, kSearchIconSize))),
                     QLineEdit::LeadingPosition);
  // name() leaves out the alpha, so the rule reads background: #f1f3f5 with a border-radius of
  // 8px.
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: %2px; }")
                             .arg(QColor::fromRgba(kSearchFill).name())
                             .arg(kSearchRadius));
  searchRow->addWidget(search_);
  layout->addLayout(searchRow);

  shopping_ = tixo::shell::makeScreen(tixo::routes::ShoppingHomeArgs{.number = kShoppingPageNumber});
  // The screen is made without a parent, so the page takes ownership here. The stretch of 1 below
  // gives it the height the bar and search row leave.
  shopping_->setParent(this);
  layout->addWidget(shopping_, 1);
}
