#pragma once
// The member picker of the role sections, "사용자 선택": the group's pooled
// members without the signed-in member, the codes "0" and "1" and the
// members whose code or user type the caller leaves out, each with a tick box,
// and "확인", which hands the ticked members on in list order. Shown in a
// bottom sheet at 95 % of the window; a tap beside it picks nobody.

#include "models/model_group.h"
#include "models/model_user.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;

namespace membership {

class MemberPickerSheet : public QWidget {
  Q_OBJECT
 public:
  // The candidates of a group, in the group's member order.
  static QList<UserPtr> candidates(GroupMain& group, const QStringList& excludedCodes,
                                   const QStringList& excludedTypes);
  static QCoro::Task<QList<UserPtr>> pick(QWidget* context, GroupMainPtr group, QStringList excludedCodes,
                                          QStringList excludedTypes);

  MemberPickerSheet(QList<UserPtr> users, QWidget* parent = nullptr);
  QList<UserPtr> ticked() const;
  const QList<QCheckBox*>& boxes() const { return boxes_; }

 Q_SIGNALS:
  void confirmed();

 private:
  QList<UserPtr> users_;
  QList<QCheckBox*> boxes_;
};

}  // namespace membership
