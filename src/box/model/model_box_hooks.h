#pragma once
// What the box records need of the box state holder, reached through hooks
// so that the record layer does not depend on the state layer. The box
// state holder installs the real operations when it starts; tests install
// doubles. Until then the defaults answer as empty pools would.

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class BoxMain;
using BoxMainPtr = std::shared_ptr<BoxMain>;
class BoxUserResponse;
using BoxUserResponsePtr = std::shared_ptr<BoxUserResponse>;

namespace tixo::models::model_hooks {

// BOX_INTERFACE_PROVIDER.userBoxPool: the held boxes, in pool order (the
// pool's own list; the records are the pooled objects).
using UserBoxPoolFn = std::function<QList<BoxMainPtr>()>;
// BOX_INTERFACE_PROVIDER.userRCVBoxPool: the held answers, in pool order.
using UserRCVBoxPoolFn = std::function<QList<BoxUserResponsePtr>()>;
// The fetch step of BoxMain.getResponses with useOnlyPool false: takes the
// since-time from the newest held answer of the box (none with replaceAll
// or when none is held), fetches with HttpBoxHelper.getBoxResponses and
// merges the answers into userRCVBoxPool by box and answer code. Never
// throws; a failed fetch merges nothing.
using FetchBoxResponsesFn = std::function<QCoro::Task<void>(BoxMainPtr box, bool replaceAll)>;

// An empty function restores the default.
void setUserBoxPool(UserBoxPoolFn fn);
void setUserRCVBoxPool(UserRCVBoxPoolFn fn);
void setFetchBoxResponses(FetchBoxResponsesFn fn);
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetBoxHooks();

QList<BoxMainPtr> userBoxPool();
QList<BoxUserResponsePtr> userRCVBoxPool();
QCoro::Task<void> fetchBoxResponses(BoxMainPtr box, bool replaceAll);

}  // namespace tixo::models::model_hooks
