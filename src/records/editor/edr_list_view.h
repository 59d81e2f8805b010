#pragma once
// EdrListView: the school-record page of the box workspace. It lists the
// signed-in user's record documents of the current group (those whose
// "ownerusercode" is hers; title and modification date) from the synced
// document pool; opening one makes it
// the open document (EdrMainProvider::setCurrentEdrCode), runs the syncs of
// its members, tabs, sections, activities and notes, and shows the editor:
// a bar with the way back, the record's title and the portfolio entry, over
// the painted outline (edr_editor_view.h). The editor follows the record
// holders, so record tasks from other clients show without a reload.
//
// While the portfolio-reference mode is on (edr_mode::portfolioEditEnv()),
// a layer covering the whole view holds the reference box view with the
// mode's activity code (the navigator's "RefBoxView"; until it is
// registered, a placeholder whose close leaves the mode); it goes as soon as
// the mode goes off. Leaving the view leaves the mode and the open document.

#include "records/editor/edr_editor_view.h"
#include "state/edr_providers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace tixo::records::editor::edr_editor {
inline constexpr auto kScreenTitle = "학교생활기록부";
}

class EdrListView : public QWidget {
  Q_OBJECT
 public:
  explicit EdrListView(QWidget* parent = nullptr);
  ~EdrListView() override;

  // The documents listed, in the order shown.
  QList<EdrMainPtr> documents() const { return documents_; }
  QListWidget* documentList() const { return list_; }
  // Opens a document (what a tap on its row does) and completes when its
  // syncs have run.
  QCoro::Task<> openDocument(QString edrCode);
  // Back to the document list.
  void closeDocument();
  bool isEditorShown() const;
  tixo::records::editor::edr_editor::EditorView* editor() const { return editor_; }
  QPushButton* menuPortfolioButton() const { return menuPortfolio_; }
  // The mode layer, or null while the mode is off.
  QWidget* modeLayer() const { return layer_; }
  // The document syncs are running.
  bool isSyncing() const { return syncing_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshDocuments();
  void reloadEditor();
  void followMode();
  QCoro::Task<> syncDocuments();
  QWidget* makeLayerContent(const std::optional<QString>& activityCode);

  QStackedLayout* pages_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* editorPage_ = nullptr;
  QLabel* editorTitle_ = nullptr;
  QToolButton* back_ = nullptr;
  QPushButton* menuPortfolio_ = nullptr;
  tixo::records::editor::edr_editor::EditorView* editor_ = nullptr;
  QPointer<QWidget> layer_;
  QList<EdrMainPtr> documents_;
  std::optional<QString> openCode_;
  bool firstShown_ = false;
  bool syncing_ = false;
};

namespace tixo::records::editor::edr_editor {
// Registers EdrListView under its name; calling it again changes nothing.
void installRecordEditorScreens();
}  // namespace tixo::records::editor::edr_editor
