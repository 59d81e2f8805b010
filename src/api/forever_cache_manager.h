#pragma once
// The long-lived picture cache behind every network image: a picture, once
// fetched, stays on disk for ten years (at most 500 of them), and at most 10
// pictures download at once.

#include "api/file_cache.h"

class ForeverCacheManager : public tixo::api::FileCache {
  Q_OBJECT
 public:
  // Folder and index name.
  static constexpr const char* kKey = "foreverCache";
  // 3,650 days: pictures are content-addressed on the server and never change.
  static constexpr qint64 kStalePeriodSeconds = 315360000;
  static constexpr int kMaxNrOfCacheObjects = 500;
  // Enough to fill a screen of avatars quickly without flooding the server.
  static constexpr int kMaxConcurrentDownloads = 10;

  // The settings above; rootFolder empty = the app-support folder.
  static tixo::api::FileCacheConfig cacheConfig(const QString& rootFolder = {});

  // ForeverCacheManager._instance: made on first use, kept for the process.
  static ForeverCacheManager& instance();

  explicit ForeverCacheManager(const QString& rootFolder = {}, QObject* parent = nullptr);
};
