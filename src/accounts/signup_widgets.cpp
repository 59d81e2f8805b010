/*
 * Builds the small widgets under the parent they are given, so Qt deletes them with that parent
 * and callers keep plain pointers. setFieldIcon is the styling step shared by the clear button and
 * the eye button. PasswordField holds no flag of its own for hidden or shown text: the echo mode
 * of its line edit is that state, and the eye icon is redrawn from it after each toggle.
 */
#include "accounts/signup_widgets.h"

#include "foundation/labels.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"
#include "widgets/veko_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace tixo::accounts::signup_widgets {

namespace {
constexpr int kFieldIconSize = 20;
constexpr QRgb kClearIconColor = 0xFFBABABAu;
constexpr QRgb kEyeIconColor = 0xFF6B7280u;
}  // namespace

void setFieldIcon(QToolButton* button, const QString& name, QRgb color) {
  button->setIcon(
      QIcon(VekoIcons::tinted(name, QColor::fromRgba(color), QSize(kFieldIconSize, kFieldIconSize))));
  button->setIconSize(QSize(kFieldIconSize, kFieldIconSize));
  button->setAutoRaise(true);
  // Without focus of its own the button stays out of the Tab order, and a click on it leaves the
  // text cursor in the entry.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
}

QToolButton* clearButton(QWidget* parent) {
  auto* clear = new QToolButton(parent);
  setFieldIcon(clear, QStringLiteral("cancel"), kClearIconColor);
  clear->setAccessibleName(QStringLiteral("clear"));
  return clear;
}

QWidget* headerBand(int height, QWidget* parent) {
  auto* band = new QLabel(parent);
  band->setObjectName(QStringLiteral("header_band"));
  band->setFixedHeight(height);
  band->setStyleSheet(
      QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe8f7, stop:1 #ffffff);"));
  return band;
}

PasswordField::PasswordField(const QString& label, bool withClear, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel(label, this);
  column->addWidget(label_);
  auto* row = new QHBoxLayout;
  edit_ = new QLineEdit(this);
  edit_->setEchoMode(QLineEdit::Password);
  row->addWidget(edit_, 1);
  if (withClear) {
    QToolButton* clear = clearButton(this);
    clear->setObjectName(QStringLiteral("clear"));
    // The entry starts empty, so the button starts hidden. The textChanged connection then keeps
    // it in step, also when the button itself has just emptied the entry.
    clear->setVisible(false);
    connect(clear, &QToolButton::clicked, edit_, &QLineEdit::clear);
    connect(edit_, &QLineEdit::textChanged, clear,
            [clear](const QString& t) { clear->setVisible(!t.isEmpty()); });
    row->addWidget(clear);
  }
  eye_ = new QToolButton(this);
  eye_->setObjectName(QStringLiteral("eye"));
  // Crossed out while the entry is hidden, open while it shows.
  const auto showEye = [this] {
    setFieldIcon(eye_, entryHidden() ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                 kEyeIconColor);
  };
  // showEye reads the echo mode, so it must run after each change of that mode: here for the
  // initial Password mode, and at the end of every click.
  showEye();
  connect(eye_, &QToolButton::clicked, this, [this, showEye] {
    edit_->setEchoMode(entryHidden() ? QLineEdit::Normal : QLineEdit::Password);
    showEye();
  });
  row->addWidget(eye_);
  column->addLayout(row);
  // textChanged fires for setText and clear as well as for typing, so edited reports those changes
  // too.
  connect(edit_, &QLineEdit::textChanged, this, &PasswordField::edited);
}

void PasswordField::setMatchColour(std::optional<QRgb> colour) {
  if (!colour) {
    label_->setStyleSheet(QString());
    edit_->setStyleSheet(QString());
    return;
  }
  // name() gives the form #rrggbb without alpha, which style sheets accept: 0xFF59A565 becomes
  // #59a565.
  const QString name = QColor::fromRgba(*colour).name();
  label_->setStyleSheet(QStringLiteral("color: %1;").arg(name));
  edit_->setStyleSheet(QStringLiteral("border: 2px solid %1;").arg(name));
}

QString PasswordField::labelText() const { return label_->text(); }

QWidget* policyLinks(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setAlignment(Qt::AlignCenter);
  const auto link = [row](const QString& text, std::function<void()> open, const char* name) {
    auto* button = new QPushButton(text, row);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFont(widgets::lib_veko_ui::vekoFont(12));
    button->setStyleSheet(QStringLiteral("color: grey;"));
    // The button is its own connection context, so the stored action goes away together with it.
    QObject::connect(button, &QPushButton::clicked, button, std::move(open));
    return button;
  };
  layout->addWidget(link(
      getLocalizedLabel(QStringLiteral("서비스 이용약관")),
      [] { shell::navigator().push(routes::TermsOfServiceArgs{}); }, "open_terms"));
  auto* dot = new QLabel(QStringLiteral("·"), row);
  dot->setStyleSheet(QStringLiteral("color: grey;"));
  layout->addWidget(dot);
  layout->addWidget(link(
      getLocalizedLabel(QStringLiteral("개인정보 처리방침")),
      [] { shell::navigator().push(routes::TermsOfService2Args{}); }, "open_privacy"));
  return row;
}

}  // namespace tixo::accounts::signup_widgets
