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
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::box::box_list_hooks {

struct Hooks {
  std::function<QCoro::Task<QList<BoxMainPtr>>(QString groupcode, QString usercode)> updateBoxPool;
  std::function<void(QString roomcode)> announceScreen;
  std::function<void(QString text)> notice;
};

Hooks& hooks();
void resetHooks();

// --- the callers' side ---
QCoro::Task<QList<BoxMainPtr>> updateBoxPool(QString groupcode, QString usercode);
// Starts the pool synchronisation and, once it has answered, redraws the
// page if it still exists: always, or only when the server sent boxes.
enum class Redraw { always, whenFetched };
void syncPoolThenRedraw(QObject* page, QString groupcode, QString usercode, Redraw when,
                        std::function<void()> redraw, QString label);
// Started without waiting.
void announceScreen(const QString& roomcode);
void notice(const QString& text);

// The signed-in user's group, code ("0" with no one signed in) and type, as
// the pages hand them to the pool synchronisation and the list rules.
QString myGroup();
QString myCode();
QString myType();

// A page's start: `refresh` runs on every notification of the box state
// holder and of the socket service while the page lives, and the pools'
// synchronisation starts for the signed-in user (`label` names it).
void followPools(QObject* page, std::function<void()> refresh, const QString& label);

// The box state holder's editing modes off and the open document's items
// gone: what a page does before a box screen opens over it.
void clearEditingModes();

}  // namespace tixo::box::box_list_hooks

// A screen opened over a list page on the desktop: it covers the list area
// until the page closes it. Opening another closes the one before.
class BoxListCover {
 public:
  void show(QWidget* page, QWidget* view, const QRect& area);
  // The view may be the one calling: it goes once its call has returned.
  void close();
  void fit(const QRect& area);
  QWidget* view() const { return view_; }

 private:
  QPointer<QWidget> view_;
};
