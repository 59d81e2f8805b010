#pragma once
// The panels of the response check screen: the status chart
// (CustomBarChart), the receiver trees by room and by person, the response
// overview (submitted answers as a checkable tree) and the data sheet (one
// row per submitted answer, one column per input item).

#include "box/check/check_rules.h"
#include "box/lists/rtree_node.h"
#include "box/model/model_box_main.h"
#include "models/model_room_main.h"

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTableWidget;
class TixoRTreeView;

namespace tixo::box::box_check {

// Opens one member's answers on the check screen (the state's
// openBoxUserResponse, started without waiting).
using OpenResponsesFn = std::function<void(QList<BoxUserResponsePtr>)>;

// An icon of the screen's own set (":/box_check/icons/<name>.svg") tinted.
QPixmap checkIcon(const QString& name, const QColor& color, int size);

}  // namespace tixo::box::box_check

// One column per entry: the rounded bar (barHeight), its count inside, the
// label under it; the columns spaced evenly.
class CustomBarChart : public QWidget {
  Q_OBJECT
 public:
  explicit CustomBarChart(QList<tixo::box::box_check::ChartData> data, QWidget* parent = nullptr);
  const QList<tixo::box::box_check::ChartData>& data() const { return data_; }
  QSize sizeHint() const override { return QSize(300, 200); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<tixo::box::box_check::ChartData> data_;
};

// The box's receiver rooms of one kind, each with its receiving members as
// tiles; a double tap on a member opens the member's answers.
class BoxReceiversChatroomTreeView : public QWidget {
  Q_OBJECT
 public:
  BoxReceiversChatroomTreeView(VEKOROOMTYPE roomType, BoxMainPtr boxMain, bool flag,
                               tixo::box::box_check::OpenResponsesFn onOpenResponses,
                               QWidget* parent = nullptr);
  // The nodes as built now (rebuilt on every call).
  QList<RTreeNodePtr> buildNodes();
  void onDoubleTabItem(const RTreeData& data);
  TixoRTreeView* tree() const { return tree_; }

 private:
  void outputSelectedNodes(const QList<RTreeNodePtr>& nodes);
  VEKOROOMTYPE roomType_;
  BoxMainPtr boxMain_;
  tixo::box::box_check::OpenResponsesFn onOpenResponses_;
  QString hintText;
  QList<RTreeNodePtr> selectedNodes;
  TixoRTreeView* tree_ = nullptr;
};

// The box's receiver users as a grid of tiles with their answer status.
class BoxReceiversPersonTreeView : public QWidget {
  Q_OBJECT
 public:
  BoxReceiversPersonTreeView(BoxMainPtr boxMain, bool flag,
                             tixo::box::box_check::OpenResponsesFn onOpenResponses,
                             QWidget* parent = nullptr);
  QList<RTreeNodePtr> buildNodes();
  void onDoubleTabItem(const RTreeData& data);
  TixoRTreeView* tree() const { return tree_; }

 private:
  void outputSelectedNodes(const QList<RTreeNodePtr>& nodes);
  BoxMainPtr boxMain_;
  tixo::box::box_check::OpenResponsesFn onOpenResponses_;
  QString hintText;
  QList<RTreeNodePtr> selectedNodes;
  TixoRTreeView* tree_ = nullptr;
};

// The response list: the submitted (DONE) answers as a checkable tree; a
// row's "열기" button or a double tap opens it; the checked rows become
// ADMIN_CENTRAL_PROVIDER.currentSelectionBoxResponseRTreeNodes.
class BoxResponseOverView : public QWidget {
  Q_OBJECT
 public:
  BoxResponseOverView(BoxMainPtr boxMain, tixo::box::box_check::OpenResponsesFn onOpen,
                      QWidget* parent = nullptr);
  QList<RTreeNodePtr> convertTixoRTreeNodes(const QList<BoxUserResponsePtr>& responses);
  const QList<RTreeNodePtr>& nodes() const { return nodes_; }
  TixoRTreeView* tree() const { return tree_; }

 private:
  void open(const BoxUserResponsePtr& response);
  void outputSelectedNodes(const QList<RTreeNodePtr>& nodes);
  BoxMainPtr boxMain_;
  tixo::box::box_check::OpenResponsesFn onOpen_;
  QString hintText;
  bool isOpening = false;
  QList<RTreeNodePtr> selectedNodes;
  QList<RTreeNodePtr> nodes_;
  TixoRTreeView* tree_ = nullptr;
};

// The data sheet: a search field over the table of submitted answers.
class BoxResponseDataOverView : public QWidget {
  Q_OBJECT
 public:
  BoxResponseDataOverView(BoxMainPtr boxMain, QString hintText, QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }
  QLineEdit* searchField() const { return search_; }

 private:
  BoxMainPtr boxMain_;
  QLineEdit* search_ = nullptr;
  QTableWidget* table_ = nullptr;
};

namespace tixo::box::box_check {
// The faint placeholder of an empty page: the box picture and a text at
// the bottom-right corner.
QWidget* emptyBoxScreen(const QString& text, QWidget* parent);
}  // namespace tixo::box::box_check
