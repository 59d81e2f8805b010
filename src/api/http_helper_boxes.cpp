/*
 * Forwards the box read to box_reads::getBoxByCode with this object as the client, which must
 * therefore stay alive until the awaited task ends.
 */
#include "api/http_helper_boxes.h"

#include "api/http_box_helper.h"

#include <utility>

namespace tixo::api {

QCoro::Task<QList<BoxMainPtr>> HttpHelperBoxes::getBoxByCode(QString boxcode, QString groupcode,
                                                             QString usercode) {
  auto reading =
      box_reads::getBoxByCode(*this, std::move(boxcode), std::move(groupcode), std::move(usercode));
  QList<BoxMainPtr> boxes = co_await reading;
  co_return boxes;
}

}  // namespace tixo::api
