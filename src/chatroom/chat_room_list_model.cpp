/*
 * Passes the state's row signals on as the begin and end calls that Qt's model protocol asks for,
 * and answers reads straight from the state's message list, with no copy of its own. The about-to
 * signals have to come before the list changes and their partners after it, because views take the
 * old and the new row count from that pair. Once the state is destroyed the model reads as empty.
 */
#include "chatroom/chat_room_list_model.h"

#include "chatroom/chat_room_state.h"
#include "models/model_user.h"

ChatRoomListModel::ChatRoomListModel(VekoChatInterfaceState* state, QObject* parent)
    : QAbstractListModel(parent), state_(state) {
  if (!state) return;
  connect(state, &VekoChatInterfaceState::rowsAboutToBeInserted, this,
          [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
  connect(state, &VekoChatInterfaceState::rowsInserted, this, [this](int, int) { endInsertRows(); });
  connect(state, &VekoChatInterfaceState::rowsAboutToBeRemoved, this,
          [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
  connect(state, &VekoChatInterfaceState::rowsRemoved, this, [this](int, int) { endRemoveRows(); });
  connect(state, &VekoChatInterfaceState::aboutToReset, this, [this] { beginResetModel(); });
  connect(state, &VekoChatInterfaceState::reset, this, [this] { endResetModel(); });
  connect(state, &VekoChatInterfaceState::rowChanged, this, [this](int row) {
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
  });
}

int ChatRoomListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent asks for a row's children, and there are none.
  if (parent.isValid() || !state_) return 0;
  return int(state_->messages().size());
}

QVariant ChatRoomListModel::data(const QModelIndex& index, int role) const {
  // The QPointer turns null with the state, and a row past the end gives an invalid QVariant
  // instead of reading outside the list.
  if (!state_ || !index.isValid() || index.row() >= state_->messages().size()) return QVariant();
  const ChatMessagePtr& m = state_->messages().at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return m->message;
    case MessageRole:
      return QVariant::fromValue(m);
    case CodeRole:
      return m->code;
    case UnreadCountRole:
      return int(m->extras().unreads.size());
    case FailedRole:
      return m->isFailed;
    case MineRole:
      return tixo::models::model_user::isMyCode(m->usercode);
    default:
      return QVariant();
  }
}

QHash<int, QByteArray> ChatRoomListModel::roleNames() const {
  // Starts from the base class's names, so the display role keeps its own.
  QHash<int, QByteArray> names = QAbstractListModel::roleNames();
  names.insert(MessageRole, "message");
  names.insert(CodeRole, "code");
  names.insert(UnreadCountRole, "unreadCount");
  names.insert(FailedRole, "failed");
  names.insert(MineRole, "mine");
  return names;
}
