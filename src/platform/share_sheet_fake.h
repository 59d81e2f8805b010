#pragma once
// A share sheet for tests: records every request and gallery save, and
// completes at once (or when the test releases it, with holdShares).

#include "platform/share_sheet.h"

#include <QList>

#include <coroutine>

namespace tixo::platform {

class FakeShareSheet final : public ShareSheet {
 public:
  struct GallerySave {
    QByteArray png;
    QString name;
  };

  QCoro::Task<> share(ShareRequest request) override {
    requests_.append(std::move(request));
    co_return;
  }
  QCoro::Task<bool> saveToGallery(QByteArray png, QString name) override {
    saves_.append({std::move(png), std::move(name)});
    co_return true;
  }

  const QList<ShareRequest>& requests() const { return requests_; }
  const QList<GallerySave>& saves() const { return saves_; }

 private:
  QList<ShareRequest> requests_;
  QList<GallerySave> saves_;
};

}  // namespace tixo::platform
