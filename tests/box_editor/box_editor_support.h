#pragma once
// Shared helpers of the editor tests: the signed-in member "7" of group "3",
// the process's box holder with a notification counter, item builders and
// the invariant checks every operation must keep.

#include "box/model/box_vocabulary.h"
#include "foundation/json.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace box_editor_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");

inline UserPtr signInMember() {
  static UserPtr me;
  me = std::make_shared<User>(
      User::Init{.groupCode = kGroup, .userCode = kMe, .userName = QStringLiteral("나")});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  return me;
}

inline BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

// Counts the holder's notifications from its construction on.
class Notifications {
 public:
  Notifications() {
    connection_ = QObject::connect(&holder(), &BOX_INTERFACE_PROVIDER::changed, [this] { ++count_; });
  }
  ~Notifications() { QObject::disconnect(connection_); }
  int count() const { return count_; }
  int take() {
    const int n = count_;
    count_ = 0;
    return n;
  }

 private:
  QMetaObject::Connection connection_;
  int count_ = 0;
};

// An item added on the page with a name and a type (and, for a child, its
// parent), as the editor's attribute panel would make it.
inline MovableBoxDataPtr addItem(std::int64_t page, const QString& name,
                                 const QString& type = QStringLiteral("text"), std::int64_t parent = -1) {
  MovableBoxDataPtr item = holder().addBox(page);
  item->name = name;
  item->type = type;
  item->parentIndex = parent;
  if (type == QLatin1String("checkbox")) item->width = item->height = 36;
  return item;
}

// A radio item with n option marks.
inline MovableBoxDataPtr addRadio(std::int64_t page, const QString& name, int n) {
  MovableBoxDataPtr radio = addItem(page, name, QStringLiteral("radio"));
  for (int k = 0; k < n; ++k) {
    radio->radioItems.append(
        tixo::Json{{"name", QStringLiteral("o%1").arg(k).toStdString()}, {"value", false}});
    addItem(page, QStringLiteral("o%1").arg(k), QStringLiteral("checkbox"), radio->index);
  }
  return radio;
}

inline QStringList names() {
  QStringList out;
  for (const auto& b : holder().boxes) out << b->name;
  return out;
}

inline QStringList undoCodes() {
  QStringList out;
  for (const auto& e : holder().undoBuffer) out << e.code;
  return out;
}

// The list's rules: index is position, parents point backwards at a parent
// kind, children stand after their parent.
inline ::testing::AssertionResult listIsSound() {
  const auto& boxes = holder().boxes;
  for (qsizetype i = 0; i < boxes.size(); ++i) {
    const auto& b = boxes.at(i);
    if (b->index != i) return ::testing::AssertionFailure() << "item " << i << " has index " << b->index;
    if (b->parentIndex < 0) continue;
    if (b->parentIndex >= i)
      return ::testing::AssertionFailure() << "item " << i << " stands before its parent " << b->parentIndex;
    if (!tixo::box::model::box_vocabulary::isParentItemType(boxes.at(b->parentIndex)->type))
      return ::testing::AssertionFailure()
             << "item " << i << " has a parent of kind " << boxes.at(b->parentIndex)->type.toStdString();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace box_editor_test
