#pragma once
// Shared helpers of the portfolio tests: items in the box holder and a
// white page that hosts the item views.

#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"

#include <QPalette>
#include <QWidget>

#include <memory>

namespace portfolio_test {

inline BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

// An item added to the holder on the page.
inline MovableBoxDataPtr item(const QString& type, QRectF at, std::int64_t parent = -1,
                              std::int64_t page = 1) {
  MovableBoxDataPtr made = holder().addBox(page);
  made->type = type;
  made->name = type;
  made->px = at.x();
  made->py = at.y();
  made->width = at.width();
  made->height = at.height();
  made->parentIndex = parent;
  made->pageIndex = page;
  made->value = nullptr;
  return made;
}

inline void signIn(const QString& code = QStringLiteral("7"),
                   const QString& name = QStringLiteral("김하늘")) {
  static UserPtr me;
  me = std::make_shared<User>(
      User::Init{.groupCode = QStringLiteral("3"), .userCode = code, .userName = name});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
}

class Page : public QWidget {
 public:
  explicit Page(int width = 640, double aspect = 1.414) {
    resize(width, int(width * aspect));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
  }
};

}  // namespace portfolio_test
