#pragma once
// GroupPinterestBoard: the tiles a new group starts from: first "그룹 만들기"
// (no type chosen), then one chip per offered group type. The board lays its
// tiles on a staggered grid whose column count follows its width (see
// group_rules::boardGrid); the add tile spans several columns and is 152
// high, each chip spans two and is as high as its content. It only reports
// the tap; its owner decides what follows.
//
// VekoGroupCardWidget: one group in the search results: its picture with an
// unread mark, its name and description, each on one line.

#include "models/group_type.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tixo::membership {

class GroupPinterestBoard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QList<GroupType> types;
    std::function<void(GroupType)> onTypeSelected;
    std::function<void()> onAdd;
    int margin = 0;
    int spacing = 10;
    // The chip's icon: the name of a membership drawing.
    std::function<QString(GroupType)> iconFor;
  };
  explicit GroupPinterestBoard(Options options, QWidget* parent = nullptr);

  // The tiles in order: the add tile first.
  QList<QWidget*> tiles() const { return tiles_; }
  int columns() const { return columns_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the tiles for a width; the height they take.
  int place(int width, bool move) const;

  Options options_;
  QList<QWidget*> tiles_;
  QList<int> spans_;
  mutable int columns_ = 4;
};

// The icon of the search screen's board for a group type.
QString boardIconFor(GroupType type);

class VekoGroupCardWidget : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString groupcode;
    QString imageAddress;
    QString thumbnailAddress;
    QString name;
    QString description;
    qreal width = 171;
    int unreadCount = 0;
    std::function<void()> onTap;
  };
  explicit VekoGroupCardWidget(Options options, QWidget* parent = nullptr);
  const Options& options() const { return options_; }
  bool showsBadge() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Options options_;
};

}  // namespace tixo::membership
