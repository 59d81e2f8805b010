#pragma once
// Badgeprovider: the unread counts of the current group's public and
// personal rooms that the group home shows on its tabs.
//
// One instance per process (instance(), or BADGE_INTERFACE_INSTANCE()).
// Screens listen to changed(), emitted synchronously on the UI thread when
// the counts are announced. The counts change only through
// updateBadgeCountFunction; updateBddgeCount recounts from the interface
// holder's chat data and announces only what changed (or when forced).

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The unread messages of the current group's public and personal rooms.
struct GroupBadgeInfo {
  int publicUnread = 0;
  int personalUnread = 0;
};

// The named options of Badgeprovider::updateBddgeCount, set by name:
//   updateBddgeCount(desc, {.force = true, .groupCode = g, .roomCode = r})
// groupCode and roomCode only gate the system badge call and name the caller
// in the log line.
struct BadgeCountOptions {
  bool force = false;  // announce even unchanged counts
  std::optional<QString> groupCode{};
  std::optional<QString> roomCode{};
  bool useNotify = true;  // false: store the counts without notifying
};

class Badgeprovider : public QObject {
  Q_OBJECT
 public:
  static Badgeprovider& instance();

  // Points the message pool's and the socket's badge hooks at this holder.
  // The interface holder's install() calls it.
  void install();

  // Recounts the current group's unread messages (none while the current
  // group is "0") and announces them when they differ from the announced
  // ones or force is set; true when it announced. With both groupCode and
  // roomCode given, the system badge is updated too (no badge on this
  // platform). A non-empty description logs the outcome when it announced.
  QCoro::Task<bool> updateBddgeCount(QString description, BadgeCountOptions options = {});
  // Takes the counts of info as the announced ones; notifies when notiFlag.
  void updateBadgeCountFunction(const GroupBadgeInfo& info, bool notiFlag = true);

  // What the last recount found.
  GroupBadgeInfo groupBadgeInfo;
  // The counts last announced; the group home shows them on its tabs.
  int publicBadgeCount = 0;
  int personalBadgeCount = 0;

 Q_SIGNALS:
  void changed();

 private:
  Badgeprovider() = default;
};

inline Badgeprovider& BADGE_INTERFACE_INSTANCE() { return Badgeprovider::instance(); }
