#pragma once
// Reading the embedded word lists (assets/wordlists/, compiled in through
// wordlists.qrc). A list file is UTF-8 with one entry per line; blanks inside an
// entry belong to it, empty lines are skipped.

#include <QString>
#include <QStringList>

namespace tixo::wordlists {

// The entries of the list file `name` (for example "profanity_ko.txt") in file
// order, repeats kept. A missing resource is logged and gives an empty list.
QStringList load(const QString& name);

}  // namespace tixo::wordlists
