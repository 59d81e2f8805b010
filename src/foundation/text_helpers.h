#pragma once
// Small process-wide helpers almost every screen uses: client-made temporary
// codes, a few text utilities, the fallback image address and thin platform
// helpers (on-screen keyboard, download cache, waiting, tablet tests).
//
// The display names and staff checks of the same family live in their own
// file, in the same namespace.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "foundation/json.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::foundation::lib_veko_data_foundation {

// Codes the client makes before the server has stored the thing:
// kTemporaryCodePrefix followed by the decimal text of generateRandomCode().
inline const QString kTemporaryCodePrefix = QStringLiteral("temporary_code_");

// True when the code contains "temporary_code" anywhere.
bool isTemporaryCode(const QString& code);

// The range of the random part of temporary codes: always five digits.
inline constexpr int kRandomCodeMin = 10000;
inline constexpr int kRandomCodeMax = 99999;

// An integer from 10000 to 99999 inclusive, uniformly drawn.
int generateRandomCode();
// As above, drawn again while isHeld(candidate) is true, so that two pending
// messages never share a code. When nearly every code is held the free ones
// are searched in order from a random start; if none is free at all the last
// draw is returned and the exhaustion is logged.
int generateRandomCode(const std::function<bool(int)>& isHeld);
// "temporary_code_" + a random code that isHeld (given the whole code text,
// as pending messages hold it) does not report as taken.
QString makeTemporaryCode(const std::function<bool(const QString&)>& isHeld = {});

// The text without any of the characters ( ) { } [ ] < >.
QString checkUrl(const QString& text);
// Every "\n" replaced by one blank.
QString removeNewLines(const QString& text);
// Padded on the right with blanks to 20 UTF-16 units; longer texts unchanged.
QString formatString(const QString& text);
// The items joined with ","; a comma is added before an item only when the
// text built so far is not empty (so leading empty items add no comma).
QString genStringListToCommaSequence(const QStringList& items);
// The values under "file" of the maps that have that key, in order. Items
// that are not maps are skipped.
tixo::Json genMapDataFromList(const tixo::Json& maps);
QVariantList genMapDataFromList(const QVariantList& maps);
// True when the text is one to three emoji sequences and nothing else, each
// sequence exactly one surrogate pair long (2 x matches == UTF-16 length).
bool isOnlyEmoji2(const QString& text);

// Hides the on-screen keyboard. False at once on desktop platforms; elsewhere
// true, or false with a log line when the platform cannot do it.
QCoro::Task<bool> hideKeyboard();

// Empties the default cache of downloaded network files (the cache behind
// network images, not the long-lived file cache). The owner of that cache
// installs the function that does it; with none installed this does nothing.
using AppCacheClearer = std::function<QCoro::Task<>()>;
void setAppCacheClearer(AppCacheClearer clearer);
QCoro::Task<> clearAppCacheAll();

// Waits ceil(x * 0.5) milliseconds on the project clock (negative waits none).
QCoro::Task<> sleep(double x);

// Always false.
QCoro::Task<bool> isTablet();

// True when the device data's "systemName" is "iPadOS". The state holder that
// keeps the device data installs the function that reads it; with none
// installed the answer is false.
using DeviceSystemNameSource = std::function<QString()>;
void setDeviceSystemNameSource(DeviceSystemNameSource source);
bool isiPadOS();

// "https://" + API host + ":" + API port + "/getimage?type=user&code=0": the
// server's picture of user "0", shown in place of a missing group or article
// image. Built at its first use; never changes afterwards.
const QString& errorImageAlterUrl();

}  // namespace tixo::foundation::lib_veko_data_foundation
