#pragma once
// BOX_INTERFACE_PROVIDER: the process-wide box state holder. This part holds
// the two box pools and their operations; the editor's document, items,
// modes, selection and undo buffer are its editor half (BoxEditorState,
// state/box_editor_state.h).
//
//   userBoxPool     every box the client knows (own boxes, public boxes of
//                   the user's groups, the boxes of received answers); one
//                   entry per box code.
//   userRCVBoxPool  every answer the client knows; one entry per pair (box
//                   code, answer code).
//
// A merge copies the incoming record into the held object (setData) instead
// of replacing it, so parent links, open screens and lists that hold a
// pooled object keep seeing the same object. A replacement or a sort leaves
// a pool newest modification date first; additions are appended. Entries
// marked deleted ("Y") are dropped by a replacement and by every since-stamp
// read. Look-ups by box go through the pools' index, never a scan.
//
// One instance per process, made on first use; install() points the box
// records' hooks (and the socket task's pool sync) at it. Listeners connect
// to changed(); notifications are synchronous on the UI thread.

#include "box/model/model_box_main.h"
#include "box/model/model_box_pool.h"
#include "box/model/model_box_user_response.h"
#include "state/box_editor_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class BOX_INTERFACE_PROVIDER : public QObject, public BoxEditorState {
  Q_OBJECT
 public:
  static BOX_INTERFACE_PROVIDER& instance();
  ~BOX_INTERFACE_PROVIDER() override;

  // Points the box records' pool hooks, the answer fetch of getResponses
  // and the socket's box task at this holder.
  void install();

  // --- merges and replacements ---
  // Copies the box into the entry of its box code, or appends it; notifies.
  void addUserBoxPool(const BoxMainPtr& box);
  // The same for an answer, keyed by box code and answer code; notifies.
  void addUserRCVBoxPool(const BoxUserResponsePtr& response);
  // Each answer as above, in list order; notifies once after the list.
  void addAllUserRCVBoxPool(const QList<BoxUserResponsePtr>& responses);
  // The list becomes the pool without its entries marked "Y", sorted
  // newest first; notifies.
  void setUserBoxPool(QList<BoxMainPtr> boxes);
  void setUserRCVBoxPool(QList<BoxUserResponsePtr> responses);
  // Empties both pools (the login completion); notifies.
  void clearPools();

  // Merges one answer fetched for a box without notifying: a new live one is
  // appended, a held one takes the data when live and leaves the pool when
  // deleted, a new deleted one is dropped.
  void mergeFetchedResponse(const BoxUserResponsePtr& response);
  // Removes one held answer without notifying.
  void removeUserRCVBox(const BoxUserResponsePtr& response);

  // --- sorts and since-stamps ---
  // Sorts the pool newest first and returns it; does not notify.
  const QList<BoxMainPtr>& getSorteduserBoxPool();
  const QList<BoxUserResponsePtr>& getSorteduserRCVBoxPool();
  // The box stamp: drops the entries marked "Y" first. With a group code,
  // the first entry of that group (in pool order, unsorted) whose type
  // contains "PUBLIC" (isPublic) or not; with an empty one, the same after
  // sorting the pool newest first. Null when there is none.
  BoxMainPtr getMostRecentlyUpdatedBox(const QString& groupcode, bool isPublic = false);
  // The answer stamp: drops the entries marked "Y" first; the newest answer
  // of the pool (sorted), or of the box targetBoxCode (the pool unsorted).
  BoxUserResponsePtr getMostRecentlyUpdatedRCVBox(const QString& targetBoxCode = QString());

  // --- look-ups ---
  // The first held box of that code, or null.
  BoxMainPtr findBox(const QString& boxCode) const { return userBoxPool.find(boxCode); }
  // The entries with that code, each with its answers gathered from the
  // answer pool; a new list.
  QList<BoxMainPtr> getBoxFromPool(const QString& boxCode);
  // The live ("N") answers of that box, in pool order.
  QList<BoxUserResponsePtr> getRCVboxFromPool(const QString& boxCode) const;
  // With an empty user code as getRCVboxFromPool; else that user's answers
  // to the box, whatever their mark.
  QList<BoxUserResponsePtr> getUserRCVboxFromPool(const QString& boxCode, const QString& userCode) const;

  // --- open document screens ---
  // The editor, form, fill-in and check screens report here as they are
  // made; each counts as open until it is destroyed. Returns the screen.
  QWidget* trackDocumentScreen(QWidget* screen);
  // Whether a box document screen is open anywhere (the main window or the
  // box window); the send confirmation stays away while one is.
  bool hasOpenDocument() const;

  // --- notifications ---
  // Changes nothing; makes every listener rebuild.
  void boxRedraw();
  void setBoxDebugMode(bool on);
  // Prints on the general channel only while boxDebugMode and the global
  // debug flag are both on.
  void boxDebugPrint(const QString& line) const;

  // --- fields ---
  bool boxDebugMode = false;
  tixo::box::model::model_box_pool::KeyedPool<BoxMain> userBoxPool;
  tixo::box::model::model_box_pool::KeyedPool<BoxUserResponse> userRCVBoxPool;

 Q_SIGNALS:
  void changed();

 protected:
  void editorChanged() override { notify(); }
  void editorDebugPrint(const QString& line) const override { boxDebugPrint(line); }

 private:
  BOX_INTERFACE_PROVIDER();
  // Copies or appends without notifying.
  void mergeBox(const BoxMainPtr& box);
  void mergeResponse(const BoxUserResponsePtr& response);
  void notify();

  QList<QPointer<QWidget>> documentScreens_;
};

inline BOX_INTERFACE_PROVIDER& BOX_INTERFACE_INSTANCE() { return BOX_INTERFACE_PROVIDER::instance(); }
