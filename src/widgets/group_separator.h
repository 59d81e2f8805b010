#pragma once
// VekoGroupSeparater: the header row of a list section (the group list, a
// chat list, a member list): a label, the number of entries, an optional
// control, and on the right the view (grid or rows) and expand buttons.
// What shows depends on the width (groupSeparatorLayout).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

enum class GroupSeparatorType {
  defalut,  // the group list
  chat,     // a chat list
  members,  // a member list
};

namespace tixo::widgets::group_separator {
// "GroupSeparatorType." followed by the value's name.
QString toString(GroupSeparatorType type);
// The kind's text followed by one blank: the localized "which_door_to_open",
// the group name, or the localized "friend".
QString labelText(GroupSeparatorType type, const QString& groupName);

struct Layout {
  bool gapBeforeCount = false;  // the 5-unit gap (W > 250)
  bool count = false;           // the count (W > 220)
  bool viewButton = false;      // W > 260, not for the chat kind
};
Layout layoutFor(GroupSeparatorType type, qreal width);
}  // namespace tixo::widgets::group_separator

class VekoGroupSeparater : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int count = 0;
    bool expanded = false;
    bool grid = false;
    std::function<void()> onExpand;
    std::function<void()> onView;
    GroupSeparatorType kind = GroupSeparatorType::defalut;
    QWidget* optionWidget = nullptr;  // taken over by the row
    QString group_name;
  };
  explicit VekoGroupSeparater(Options options, QWidget* parent = nullptr);

  // Applies the width rules for W (the row follows its own width once laid
  // out; a list may set the screen width itself).
  void applyWidth(qreal width);

  QLabel* label() const { return label_; }
  QLabel* countLabel() const { return count_; }
  QWidget* countGap() const { return countGap_; }
  QToolButton* viewButton() const { return view_; }
  QToolButton* expandButton() const { return expand_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Options options_;
  QLabel* label_ = nullptr;
  QWidget* countGap_ = nullptr;
  QLabel* count_ = nullptr;
  QToolButton* view_ = nullptr;
  QToolButton* expand_ = nullptr;
};
