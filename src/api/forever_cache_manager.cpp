/*
 * Builds the cache settings from the class constants and hands out one process-wide cache in the
 * default folder; the public constructor also allows a separate cache under another root folder.
 */
#include "api/forever_cache_manager.h"

tixo::api::FileCacheConfig ForeverCacheManager::cacheConfig(const QString& rootFolder) {
  return tixo::api::FileCacheConfig{QString::fromLatin1(kKey), kStalePeriodSeconds, kMaxNrOfCacheObjects,
                                    kMaxConcurrentDownloads, rootFolder};
}

ForeverCacheManager::ForeverCacheManager(const QString& rootFolder, QObject* parent)
    : FileCache(cacheConfig(rootFolder), parent) {}

ForeverCacheManager& ForeverCacheManager::instance() {
  static ForeverCacheManager* instance = new ForeverCacheManager();  // lives as long as the process
  return *instance;
}
