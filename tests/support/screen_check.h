#pragma once
// What a user reads on a rendered screen, and what does not fit on it: the
// checks of the render tests, made on the live widgets beside the PNG that
// is kept for looking at.
//
//   page.resize(390, 800);
//   page.show();
//   EXPECT_TRUE(tixo::test::showsText(&page, QStringLiteral("보낸 박스")));
//   TIXO_EXPECT_ALL_SHOWN(&page, "the message page at 390");

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

namespace tixo::test {

// The texts of the shown widgets under root, in tree order: labels (rich
// text as plain text), buttons, check boxes, line edits (their text, else
// their placeholder), text edits, combo boxes (the current entry), tab bars
// (every tab). Empty texts are left out.
QStringList shownTexts(const QWidget* root);

// True when one of the shown texts contains part (case-sensitive).
bool showsText(const QWidget* root, const QString& part);

// The shown widgets under root that lie partly outside what the user can
// see: beyond root's rectangle, or, inside a scroll area whose horizontal
// bar is off (a list: it scrolls up and down, never sideways), beyond the
// sides of its viewport. A scroll area that offers sideways scrolling (a
// strip of tiles) may hold wider content, and a sheet that a drag brings
// into view (a widget with the property "slidesIntoView") may reach below. One line each: class, object
// name, text and rectangle. Empty when all fits.
QStringList outsideTheWindow(const QWidget* root);

// The shown one-line labels and the push, tool, check and radio buttons
// under root whose text is wider than the room the widget gives it, and the
// wrapped labels whose lines need more height than they have, so that
// the user sees it cut off (elided texts are fine: they end in "…" by
// design; buttons that paint themselves are left to their own tests). One
// line each, as above.
QStringList cutOffTexts(const QWidget* root);

// The folder beside the test program where rendered screens are kept
// (screens/, made when missing), with a trailing slash.
QString screensDir();

// The window at each width (its height kept) as the user would narrow it,
// saved as screens/<stem>_<width>.png once its lists have laid out, then
// back at its own size. Fails the test when something on the screen holds
// the window wider than a width asked for.
void saveAtWidths(QWidget* window, const QString& stem, const QList<int>& widths = {390, 700, 1000});

}  // namespace tixo::test

// Both of the above, as test expectations: nothing outside the window and no
// text cut off. `what` names the screen in the failure.
#define TIXO_EXPECT_ALL_SHOWN(root, what)                                                                  \
  do {                                                                                                     \
    const QStringList outside_ = ::tixo::test::outsideTheWindow(root);                                     \
    EXPECT_TRUE(outside_.isEmpty()) << (what) << ", outside the window:\n"                                 \
                                    << outside_.join(QLatin1Char('\n')).toStdString();                     \
    const QStringList cut_ = ::tixo::test::cutOffTexts(root);                                              \
    EXPECT_TRUE(cut_.isEmpty()) << (what) << ", cut off:\n" << cut_.join(QLatin1Char('\n')).toStdString(); \
  } while (false)
