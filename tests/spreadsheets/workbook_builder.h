#pragma once
// Builds .xlsx archives part by part in memory, so that a test writes the
// exact XML a spreadsheet program (or an attacker) would.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace spreadsheet_test {

using Parts = QList<QPair<QString, QByteArray>>;

// A zip archive of the parts (deflated), in order.
QByteArray zipParts(const Parts& parts);

// The parts of a workbook with the sheets (name, sheetData XML) in order,
// the shared strings (sst body, empty for none) and the styles part (empty
// for none).
Parts workbookParts(const QList<QPair<QString, QByteArray>>& sheets, const QByteArray& sharedStrings = {},
                    const QByteArray& styles = {});

// Inline-string cell XML: <c r="B5" t="inlineStr"><is><t>..</t></is></c>.
QByteArray inlineCell(const QString& ref, const QString& text);
// Number cell XML with an optional style index.
QByteArray numberCell(const QString& ref, const QString& value, int style = -1);

// Escapes &, <, > and quotes for XML.
QByteArray xmlText(const QString& text);

}  // namespace spreadsheet_test
