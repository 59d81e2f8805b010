#pragma once
// What the box lists, cards and the navigation frame reach outside their
// folder, as named operations, so that the screens run the same under tests
// with doubles:
//
//   updateBoxPool   model_box_main.updateBoxPool(group, user): the box pools'
//                   synchronisation with the server
//   announceScreen  VEKO_SOCKETSERVICE_PROVIDER.kestilSignal_for_SubWindow:
//                   the presence signal naming the screen on top
//   notice          a short text over the window (a refused box change)
//
// An empty function restores the default.

#include "box/model/model_box_main.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace box_list_hooks {

struct Hooks {
  std::function<QCoro::Task<QList<BoxMainPtr>>(QString groupcode, QString usercode)> updateBoxPool;
  std::function<void(QString roomcode)> announceScreen;
  std::function<void(QString text)> notice;
};

Hooks& hooks();
void resetHooks();

// --- the callers' side ---
QCoro::Task<QList<BoxMainPtr>> updateBoxPool(QString groupcode, QString usercode);
// Started without waiting.
void announceScreen(const QString& roomcode);
void notice(const QString& text);

}  // namespace box_list_hooks
