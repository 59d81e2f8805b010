#pragma once
// What a user reads on a screen, and the texts on it that are in the wrong
// language: the check of the language walks.
//
// A screen in English may show Korean only where the text is the school's
// own (names, rooms, messages, file names: what the service holds) or where
// the label table itself gives a Korean text for English; a screen in
// Korean may show Latin letters only in such data, in the label table's
// Korean texts ("QR", "PDF"), in addresses and in the program's version.
//
//   const QStringList data = tixo::test::heldDataTexts();
//   const QStringList wrong = tixo::test::otherScriptTexts(
//       tixo::test::readableTexts(screen), QStringLiteral("en"), data);

#include <QString>
#include <QStringList>

class QWidget;

namespace tixo::test {

// shownTexts() and what the shown widgets paint themselves: the list cards'
// lines, the chat list's rows (title, text, time), the chat room's bubbles
// (their texts, date pills, buttons) as far as they are shown, the column
// titles of the shown tables, the box lists' section titles and empty-list
// texts, the organisation page's function buttons, its sheet tabs and the
// room tree's rows (its root line, the rooms' member counts and the member
// rows' names and sub-lines), the box cards' status texts, the items of item
// lists (the record list), and the tool tips of the shown widgets.
QStringList readableTexts(const QWidget* root);

// The texts the signed-in client holds from the service: user names,
// status lines, departments, duties and subjects, group and room names and
// descriptions, message texts, attachment file names, the user's e-mail,
// box titles and descriptions, school-record titles.
// Longest first.
QStringList heldDataTexts();

// The texts of `texts` that show letters of the other script than
// `language` ("en": Hangul; "ko": Latin letters) once the data texts, the
// label table's texts of that language and the allowed forms (addresses,
// e-mail addresses, the version line) are taken out. Each one once.
QStringList otherScriptTexts(const QStringList& texts, const QString& language, const QStringList& data);

}  // namespace tixo::test
