#include "accounts/flush_local_data.h"

#include "api/file_cache.h"
#include "api/forever_cache_manager.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/preferences.h"
#include "models/model_group.h"
#include "platform/package_info.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/edr_providers.h"
#include "state/emotion_interface_provider.h"
#include "state/schedule_interface_provider.h"
#include "state/screen_handles.h"
#include "state/veko_interface_provider.h"
#include "store/sqlite_db.h"
#include "store/veko_database_helper.h"

#include <QDir>
#include <QDirIterator>

namespace tixo::accounts {

namespace {

std::function<QCoro::Task<>()>& subWindowCloser() {
  static std::function<QCoro::Task<>()> closer;
  return closer;
}

// Every entry inside the folder goes; the folder itself stays.
void emptyFolder(const QString& path) {
  QDir dir(path);
  if (!dir.exists()) return;
  for (const QFileInfo& entry :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (entry.isDir() && !entry.isSymLink()) {
      QDir(entry.absoluteFilePath()).removeRecursively();
    } else {
      QFile::remove(entry.absoluteFilePath());
    }
  }
}

QCoro::Task<> emptyPictureCache(tixo::api::FileCache& cache) {
  cache.emptyCache();
  auto flushing = cache.flushIndex();
  co_await flushing;
  // Files the index no longer knew go as well, and the index itself.
  QDir(cache.folder()).removeRecursively();
  QFile::remove(cache.indexPath());
}

}  // namespace

void setSubWindowCloser(std::function<QCoro::Task<>()> closer) { subWindowCloser() = std::move(closer); }

QCoro::Task<> closeSubWindows() {
  if (const auto& closer = subWindowCloser()) {
    auto closing = closer();
    co_await closing;
  }
}

QCoro::Task<> removeUserFiles() {
  // The emptied tables' pages still hold the old rows, and the write-ahead
  // log the last writes: the file is rewritten and the log cut to nothing.
  auto compacting = VekoDatabaseHelper::instance().withConnection([](tixo::store::Database& db) {
    tixo::store::SqlError error;
    if (!db.exec("VACUUM", &error))
      tixoDebugLOCALDB(QStringLiteral("removeUserFiles() VACUUM: ") + error.message);
    db.query("PRAGMA wal_checkpoint(TRUNCATE)", &error);
  });
  co_await compacting;
  auto general = emptyPictureCache(tixo::api::FileCache::general());
  co_await general;
  auto pictures = emptyPictureCache(ForeverCacheManager::instance());
  co_await pictures;
  emptyFolder(tixo::platform::tempDir());
  // The box backgrounds, picked photos' PDFs and opened room files the
  // program wrote into documents/ and downloads/; what she saved through a
  // save dialog is hers and stays.
  const QStringList removed = tixo::platform::removeOwnFiles();
  tixoDebugPrint(
      QStringLiteral("removeUserFiles(): caches, temp files and %1 own files removed").arg(removed.size()));
}

UserPtr placeholderLoginUser() {
  tixo::Json map = tixo::Json::object();
  map["usercode"] = "0";
  map["username"] = getLocalizedLabel(QStringLiteral("veko_copy_welcome")).toStdString();
  map["userdesc"] = getLocalizedLabel(QStringLiteral("veko_copy")).toStdString();
  for (const char* key : {"email", "usertype", "userdept", "subject", "usergrade", "userclass", "usernumber",
                          "userinserttime", "usermodifytime"}) {
    map[key] = "";
  }
  return User::fromJson(map);
}

QCoro::Task<> flushLocalData(std::function<void()> afterCacheReset, bool keepCache) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();

  if (!keepCache) {
    // Every cache table, veko_user included, is emptied and made again. The
    // reset also tells the holders that mirror the cache (reactions,
    // schedules, records, the admin window) to forget it.
    auto reset = VekoDatabaseHelper::instance().resetDatabase(false);
    co_await reset;
    if (afterCacheReset) afterCacheReset();

    // The version text survives the preference wipe.
    auto packageRead = tixo::platform::readPackageInfo();
    const std::optional<tixo::platform::PackageInfoData> package = co_await packageRead;
    const QString version = package ? package->version : holder.packageInfo.version;
    const QString build = package ? package->buildNumber : holder.packageInfo.buildNumber;
    const QString versionText = holder.appNamePrefix + version + QStringLiteral(".+") + build;
    // The staff check inside reads the holder's logged-in user, which is the
    // user being logged in by now.
    auto clearPrefs = foundation::lib_veko_data_shared_preference::clearSharedPreferences(versionText);
    co_await clearPrefs;
  } else if (afterCacheReset) {
    afterCacheReset();
  }

  holder.chatDataPersonal.clear();
  holder.chatDataPublic.clear();
  holder.chatDataPublicForBox.clear();
  holder.userGroups.clear();
  holder.messagePool.clear();
  holder.chatDataAll.clear();

  SCHEDULE_INTERFACE_INSTANCE().clear();
  // The record holders' own lists (members and tabs included, not only the
  // sorted copies they hand out).
  state::edr_data::clearAll();
  // Already cleared through the cache reset once the holders are installed;
  // cleared here as well so that a login never depends on that wiring.
  EMOTION_INTERFACE_INSTANCE().clear();
  ADMIN_CENTRAL_INSTANCE().reset();
  holder.clearPoolsAfterCacheReset();

  holder.accountUser = placeholderLoginUser();
  holder.userinfo = placeholderLoginUser();

  holder.setCurrentGroupInfo(GroupMain::placeholder());
  holder.userGroups = {holder.fnCurrentGroupInfo()};

  tixoDebugPrint(QStringLiteral("VEKO_INTERFACE 정보 클리어.."));

  if (auto* groupList = holder.groupListKey.stateAs<VekoGroupListViewStateApi>()) {
    auto refresh = groupList->refreshList();
    co_await refresh;
  }
}

}  // namespace tixo::accounts
