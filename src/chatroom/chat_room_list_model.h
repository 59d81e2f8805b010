#pragma once
// ChatRoomListModel: the open room's displayed messages as a list model
// for a view. Row 0 is the newest message (the view draws the list
// reversed). The model follows the state's row signals; each row gives the
// message itself (MessageRole), and the code, text and flags a delegate
// reads most.

#include "models/model_chat_message.h"

#include <QAbstractListModel>
#include <QPointer>

class VekoChatInterfaceState;

class ChatRoomListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    MessageRole = Qt::UserRole + 1,  // the ChatMessagePtr
    CodeRole,
    UnreadCountRole,
    FailedRole,
    MineRole,
  };

  explicit ChatRoomListModel(VekoChatInterfaceState* state, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QPointer<VekoChatInterfaceState> state_;
};
