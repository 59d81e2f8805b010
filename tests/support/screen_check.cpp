#include "support/screen_check.h"

#include "support/fake_clock.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace tixo::test {

namespace {

QList<const QWidget*> shownWidgets(const QWidget* root) {
  QList<const QWidget*> out;
  if (!root) return out;
  out.append(root);
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    if (w->isWindow()) continue;  // a dialog or menu of its own
    if (w->isVisibleTo(root)) out.append(w);
  }
  return out;
}

QString plainLabelText(const QLabel* label) {
  const QString text = label->text();
  if (label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
    return QTextDocumentFragment::fromHtml(text).toPlainText();
  return text;
}

QStringList textsOf(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return {plainLabelText(label)};
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return {button->text()};
  if (const auto* line = qobject_cast<const QLineEdit*>(w))
    return {line->text().isEmpty() ? line->placeholderText() : line->text()};
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
    return {plain->toPlainText().isEmpty() ? plain->placeholderText() : plain->toPlainText()};
  if (const auto* edit = qobject_cast<const QTextEdit*>(w))
    return {edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText()};
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return {combo->currentText()};
  if (const auto* group = qobject_cast<const QGroupBox*>(w)) return {group->title()};
  if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
    return out;
  }
  return {};
}

QString describe(const QWidget* w, const QRect& r) {
  QString line = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) line += QStringLiteral(" '") + w->objectName() + QLatin1Char('\'');
  const QStringList texts = textsOf(w);
  if (!texts.isEmpty() && !texts.first().isEmpty())
    line += QStringLiteral(" \"") + texts.first() + QLatin1Char('"');
  return line + QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The viewport of the nearest scroll area w lies in (below root), if any;
// sideways says whether that area scrolls sideways (a strip of tiles) or
// keeps its content to its width (a list, its horizontal bar off).
const QWidget* viewportAbove(const QWidget* w, const QWidget* root, bool* sideways) {
  for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
    if (area && area->viewport() == p) {
      *sideways = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
      return p;
    }
  }
  return nullptr;
}

}  // namespace

QStringList shownTexts(const QWidget* root) {
  QStringList out;
  for (const QWidget* w : shownWidgets(root)) {
    for (const QString& t : textsOf(w)) {
      if (!t.trimmed().isEmpty()) out << t;
    }
  }
  return out;
}

bool showsText(const QWidget* root, const QString& part) {
  for (const QString& t : shownTexts(root)) {
    if (t.contains(part)) return true;
  }
  return false;
}

namespace {

// Inside a sheet that a drag brings into view (its part below the window is
// meant to be there).
bool inSlidingSheet(const QWidget* w, const QWidget* root) {
  for (const QWidget* p = w; p && p != root; p = p->parentWidget())
    if (p->property("slidesIntoView").toBool()) return true;
  return false;
}

}  // namespace

QStringList outsideTheWindow(const QWidget* root) {
  QStringList out;
  for (const QWidget* w : shownWidgets(root)) {
    if (w == root || w->width() <= 0 || w->height() <= 0) continue;
    if (inSlidingSheet(w, root)) continue;
    bool sideways = false;
    if (const QWidget* viewport = viewportAbove(w, root, &sideways)) {
      const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
      if (!sideways && (r.left() < 0 || r.right() >= viewport->width()))
        out << describe(w, r) + QStringLiteral(" (in a scroll area %1 wide)").arg(viewport->width());
      continue;
    }
    const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
    if (!root->rect().contains(r)) out << describe(w, r);
  }
  return out;
}

QStringList cutOffTexts(const QWidget* root) {
  static const QChar kEllipsis(0x2026);
  QStringList out;
  for (const QWidget* w : shownWidgets(root)) {
    if (w->width() <= 0 || w->height() <= 0) continue;
    QString text;
    int room = 0;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (!label->pixmap().isNull()) continue;
      if (label->wordWrap()) {
        // A wrapped text is cut when its lines need more height than the
        // label has: the last lines, or the tops of the first, go missing.
        const QString shown = plainLabelText(label);
        if (!shown.isEmpty() && !shown.contains(kEllipsis) &&
            label->height() + 1 < label->heightForWidth(label->width())) {
          out << describe(w, QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
        }
        continue;
      }
      text = plainLabelText(label);
      room = label->contentsRect().width() - 2 * std::max(0, label->margin()) - std::max(0, label->indent());
    } else if (const auto* push = qobject_cast<const QPushButton*>(w)) {
      text = push->text();
      room = push->width() - (push->icon().isNull() ? 0 : push->iconSize().width());
    } else if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
      // An icon beside the text takes its width; one above it takes none.
      if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
      text = tool->text();
      room = tool->width();
      if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) room -= tool->iconSize().width();
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
      const auto* button = static_cast<const QAbstractButton*>(w);
      text = button->text();
      room = button->width() - 20;  // the mark before the text
    } else {
      continue;  // buttons that paint themselves place their text their own way
    }
    text.remove(QLatin1Char('&'));
    if (text.isEmpty() || text.contains(kEllipsis)) continue;
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    }
    if (widest > room) out << describe(w, QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
  }
  return out;
}

QString screensDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  return dir;
}

void saveAtWidths(QWidget* window, const QString& stem, const QList<int>& widths) {
  const QSize before = window->size();
  for (int width : widths) {
    window->resize(width, before.height());
    // Layouts and list rows settle on the next passes of the event loop;
    // some screens rebuild on a short debounce after a resize.
    spinEventLoop();
    runEventLoopFor(std::chrono::milliseconds(80));
    EXPECT_EQ(window->width(), width) << stem.toStdString() << ": something holds the window wider";
    window->grab().save(screensDir() + stem + QLatin1Char('_') + QString::number(width) +
                        QStringLiteral(".png"));
  }
  window->resize(before);
  spinEventLoop();
}

}  // namespace tixo::test
