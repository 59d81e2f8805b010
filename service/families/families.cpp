#include "families/families.h"

#include "families/accounts.h"
#include "families/boxes.h"
#include "families/callers.h"
#include "families/chat.h"
#include "families/chat_completions.h"
#include "families/demo_data.h"
#include "families/demo_media.h"
#include "families/files.h"
#include "families/group_edit.h"
#include "families/groups.h"
#include "families/invitations.h"
#include "families/kyc.h"
#include "families/legal_pages.h"
#include "families/reactions.h"
#include "families/records.h"
#include "families/roles.h"
#include "families/rooms.h"
#include "families/sauth.h"
#include "families/schedules.h"
#include "families/school.h"
#include "families/school_site.h"
#include "families/social.h"
#include "families/status.h"

namespace tixo::service {

namespace {

struct Family {
  const char* name;
  bool (*registerFamily)(ServiceContext& context, QString* error);
};

// One line per family; each family lives in families/<name>.{h,cpp} and owns
// its routes and its tables.
constexpr Family kFamilies[] = {
    {"status", registerStatusFamily},
    {"accounts", registerAccountsFamily},  // before the families that name members
    {"groups", registerGroupsFamily},      // after accounts: members live there
    {"reactions", registerReactionsFamily},
    {"school", registerSchoolFamily},
    {"schedules", registerSchedulesFamily},
    {"roles", registerRolesFamily},
    {"sauth", registerSauthFamily},
    {"invitations", registerInvitationsFamily},  // reads and joins the groups, rooms and members
    {"group_edit", registerGroupEditFamily},     // makes groups with their admin member and role
    {"files", registerFilesFamily},
    {"rooms", registerRoomsFamily},
    {"boxes", registerBoxesFamily},
    {"chat", registerChatFamily},                         // after rooms: a message needs a member of a room
    {"chat_completions", registerChatCompletionsFamily},  // the schedule extraction's stand-in
    {"social", registerSocialFamily},                     // after accounts: social accounts get user codes
    {"kyc", registerKycFamily},                 // after social: the record link activates social accounts
    {"guardian", registerGuardianFamily},       // after kyc: shares its sessions and records
    {"legal_pages", registerLegalPagesFamily},  // the web site's terms and privacy pages
    {"school_site", registerSchoolSiteFamily},  // the demo school's own web site
    {"records", registerRecordsFamily},         // school records; after accounts: callers are members
    {"demo_media", demo_media::registerDemoMediaFamily},  // before demo: its loading adds the media
    {"demo", registerDemoData},                           // keep last: fills the tables of the families above
};

}  // namespace

bool registerAllFamilies(ServiceContext& context, QString* error) {
  // Who is calling is settled before any family's handler runs.
  callers::install(context);
  for (const Family& family : kFamilies) {
    QString why;
    if (!family.registerFamily(context, &why)) {
      *error = QStringLiteral("family %1: %2").arg(QString::fromUtf8(family.name), why);
      return false;
    }
  }
  return true;
}

}  // namespace tixo::service
