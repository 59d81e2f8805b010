#pragma once
// HttpHelper's boxes by code operation: the chat bubble and the box response
// review fetch one box through HttpHelper. The request, the answer reading,
// the answers gathered from the pool and the recording are those of
// HttpBoxHelper::getBoxByCode; only the client carrying the request differs.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"
#include "box/model/model_box_main.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::api {

class HttpHelperBoxes : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

  // The box of that code (empty group code: any group; usercode: the box's
  // owner). An empty list on failure.
  QCoro::Task<QList<BoxMainPtr>> getBoxByCode(QString boxcode, QString groupcode, QString usercode);

 protected:
  HttpHelperBoxes() = default;
};

}  // namespace tixo::api
