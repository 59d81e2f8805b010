#pragma once
// VEKO_INTERFACE_PROVIDER: the process-wide hub of the application's state.
//
// One instance per process, made on first use and alive until the process
// ends; screens and holders reach it through instance() (or the
// VEKO_INTERFACE_INSTANCE() shorthand). Plain fields are read and written
// directly by the other parts; the operations that say so notify listeners
// through changed(), synchronously on the UI thread.
//
// This holds what the local store and the processing overlay need so far;
// the pools, the users and groups, the preferences handle and the rest of the
// fields join it here as their parts are built.

#include <QObject>
#include <QString>

#include <optional>

class VekoDatabaseHelper;

class VEKO_INTERFACE_PROVIDER : public QObject {
  Q_OBJECT
 public:
  static VEKO_INTERFACE_PROVIDER& instance();

  // With notifyFlag false nothing changes and nobody is notified. Otherwise
  // the label becomes message when one is given, else the text of tag
  // (processingLabelForTag), and the listeners are notified.
  void setProcessingLabel(std::optional<QString> message = std::nullopt, bool notifyFlag = true,
                          const QString& tag = QString());

  // The text a tag stands for in the processing overlay.
  static QString processingLabelForTag(const QString& tag);

  // --- fields ---
  // The local database (the one VekoDatabaseHelper instance).
  VekoDatabaseHelper* databaseHelper = nullptr;
  // Text of the full-screen processing overlay; the start screen and the
  // group list show it. Initially the localized "login".
  QString processingLabel;
  // This process runs the desktop sub window: the store writes nothing and
  // socket signals say so. Set before the sub window loads any data.
  bool issubwindow = false;
  // A login (or a reload after a cache reset) is in progress: progress texts
  // are shown and the start-up load takes its login variant.
  bool isLoginProcess = false;
  // The local cache was reset because its schema was older.
  bool isDatabaseReset = false;

 Q_SIGNALS:
  void changed();

 private:
  VEKO_INTERFACE_PROVIDER();
};

inline VEKO_INTERFACE_PROVIDER& VEKO_INTERFACE_INSTANCE() { return VEKO_INTERFACE_PROVIDER::instance(); }
