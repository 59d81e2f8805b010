// What the holder's pools share: the logged-in user's code, and emptying the
// pools when the local cache is reset.

#include "state/veko_interface_provider.h"
#include "state/veko_interface_provider_codes.h"

using namespace tixo::state::holder_codes;

QString VEKO_INTERFACE_PROVIDER::myCode() const { return userinfo ? userinfo->userCode : noCode(); }

void VEKO_INTERFACE_PROVIDER::clearPoolsAfterCacheReset() {
  // Member lists asked for before the reset get no merge of their own when
  // they arrive (no support member, no search texts).
  ++poolEpoch_;
  userPool.clear();
  messagePool.clear();
  dropReadAheads();
  roomStructure.clear();
  recentRoomBuffer.clear();
  chatDataPublic.clear();
  chatDataPersonal.clear();
  chatDataPublicForBox.clear();
  chatDataAll.clear();
  unreadTotal = 0;
  Q_EMIT changed();
}
