#pragma once
// The attribute column of the box editor: AttributeScreen lists one
// AttributeBox card per top-level item of the shown page (only the selected
// or focused ones while the holder's attribute-selection switch is on), in
// item-list order. A card edits one item: the header (colour swatch, name,
// type), then the rows of its type (entries, format code, approver and
// forward targets) and the shared controls (alignment, font size, limit,
// the per-type and the required check boxes). The edits themselves are
// BoxAttributeEditor's.
//
// Cards belong to list positions, not to items: when the list changes a
// card is handed another item and reads everything again. Fields keep what
// the user is typing: a field with the keyboard focus is never rewritten.
// The screen follows every notification of the holder, at most once per
// pass of the event loop, so a drag on the page costs the column one light
// refresh per frame.

#include "box/editor/box_attribute_editor.h"
#include "box/model/movable_box_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class BOX_INTERFACE_PROVIDER;
class NumberSelector;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

class AttributeBox : public QWidget {
  Q_OBJECT
 public:
  explicit AttributeBox(BOX_INTERFACE_PROVIDER& holder, QWidget* parent = nullptr);
  ~AttributeBox() override;

  // The item this card edits now (its index names it).
  void setItem(const MovableBoxDataPtr& item);
  std::int64_t itemIndex() const { return index_; }
  // Reads the item again and shows it.
  void refresh();

  BoxAttributeEditor& editor() { return *editor_; }
  // The parts of the card, for the page's tests and screenshots.
  QLineEdit* nameField() const { return name_; }
  QComboBox* typeSelector() const { return type_; }
  QComboBox* alignSelector() const { return align_; }
  NumberSelector* fontSelector() const { return font_; }
  QLineEdit* limitField() const { return limit_; }
  QAbstractButton* requiredBox() const { return required_; }
  QAbstractButton* alterBox() const { return alter_; }
  QPlainTextEdit* formatCodeField() const { return formatCode_; }
  const QList<QLineEdit*>& entryFields() const { return entries_; }
  // Row k's buttons (null when the row has none of that kind).
  QWidget* addButton(qsizetype row) const;
  QWidget* removeButton(qsizetype row) const;
  // Approver and forward rows: the shown name texts.
  QStringList approverTexts() const;
  QStringList forwardTexts() const;
  bool isPickerOpen() const { return pickerOpen_; }
  // Opens the member picker for an approver (or forward) row.
  void pickApprover(qsizetype row);
  void pickForward(qsizetype row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MovableBoxDataPtr item() const;
  QString structureKey(const MovableBoxData& item) const;
  void buildTypeEditor(const MovableBoxData& item);
  void buildEntryRows(QVBoxLayout* column, const MovableBoxData& item);
  void buildTargetRows(QVBoxLayout* column, const MovableBoxData& item, bool approvers);
  QWidget* buildBottomRow(const MovableBoxData& item);
  void fillValues(const MovableBoxData& item);
  void hovered();
  QCoro::Task<> openPicker(qsizetype row, bool approvers);

  BOX_INTERFACE_PROVIDER& holder_;
  std::shared_ptr<BoxAttributeEditor> editor_;
  std::int64_t index_ = -1;
  QString key_;
  bool pickerOpen_ = false;
  int shownFrame_ = -1;
  size_t shownKey_ = 0;
  QWidget* swatch_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* type_ = nullptr;
  QWidget* typeEditor_ = nullptr;
  QComboBox* align_ = nullptr;
  NumberSelector* font_ = nullptr;
  double fontShown_ = -1;
  QWidget* fontHolder_ = nullptr;
  QLineEdit* limit_ = nullptr;
  QAbstractButton* required_ = nullptr;
  QAbstractButton* alter_ = nullptr;
  QPlainTextEdit* formatCode_ = nullptr;
  QList<QLineEdit*> entries_;
  QList<QWidget*> addButtons_;
  QList<QWidget*> removeButtons_;
  QList<QLabel*> approverNames_;
  QList<QLabel*> forwardNames_;
};

class AttributeScreen : public QWidget {
  Q_OBJECT
 public:
  AttributeScreen(BOX_INTERFACE_PROVIDER& holder, QWidget* parent = nullptr);

  // The page whose items it lists (-1: none).
  void setPage(int page);
  int page() const { return page_; }
  const QList<AttributeBox*>& cards() const { return cards_; }
  // The items listed now, in order.
  QList<MovableBoxDataPtr> listedItems() const;
  // Lays the cards out now (the holder's notifications do it once per pass
  // of the event loop).
  void rebuild();

 private:
  void schedule();

  BOX_INTERFACE_PROVIDER& holder_;
  int page_ = -1;
  bool queued_ = false;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QList<AttributeBox*> cards_;
};
