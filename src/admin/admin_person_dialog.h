#pragma once
// The person add dialog (showPersonAddDialog): a layer 610 wide with the
// pick-or-type fields of one member, bound to the screen's controllers so
// that their texts outlive the dialog. "만들기" sends the member as one
// temporary record to "recordtemporaryusers", reloads the screen, empties
// the fields and explains where the new member shows; "계속 만들기" does the
// same but keeps the name, duty, class and number and the dialog open. In
// school groups the subject, grade, class and number rows and "일괄 등록/변경"
// (which leads on to bulk registration) are shown. Escape and the close
// button close it.

#include "admin/admin_manager_state.h"
#include "widgets/dialog_layer.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace tixo::admin {

// A text field with, when useListFlag, a drop-down of known values beside
// it. The caller's item list gains an empty first entry when it has none.
class VekoSeletableInputFieldWidget : public QWidget {
  Q_OBJECT
 public:
  VekoSeletableInputFieldWidget(TextController& controller, QString hint, bool useListFlag,
                                QStringList* itemList, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  QComboBox* dropdown() const { return dropdown_; }
  // The selected entry: the text when it equals an entry, else "".
  const QString& selected() const { return selected_; }
  int width() const { return width_; }
  const QStringList& items() const { return items_; }

 private:
  void inputfileldUsertype_dropdown();
  void followText(const QString& text);

  TextController& controller_;
  QLineEdit* field_ = nullptr;
  QComboBox* dropdown_ = nullptr;
  QStringList items_;
  QString selected_;
  int width_ = 410;
};

class PersonAddDialog : public tixo::widgets::DialogLayer {
  Q_OBJECT
 public:
  enum Answer { closed = 0, bulk = 1, created = 2 };
  PersonAddDialog(_LayoutAdminManagerViewState& state, QWidget* context);

  VekoSeletableInputFieldWidget* fieldOf(const QString& rowLabel) const;
  QPushButton* createButton() const { return create_; }
  QPushButton* continueButton() const { return continue_; }
  QPushButton* bulkButton() const { return bulk_; }
  QPushButton* closeButton() const { return close_; }
  // Presses under way (each sends its own record).
  int pressesRunning() const { return running_; }

  static constexpr int kWidth = 610;
  static constexpr int kFieldWidth = 428;
  // A card narrower than this stacks its buttons in two rows.
  static constexpr int kNarrowCard = 520;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeButtons(bool narrow);
  void press(bool keepOpen);
  static QCoro::Task<> createPerson(QPointer<_LayoutAdminManagerViewState> state,
                                    QPointer<PersonAddDialog> dialog, bool keepOpen);

  QPointer<_LayoutAdminManagerViewState> state_;
  QList<QPair<QString, VekoSeletableInputFieldWidget*>> fields_;
  QStringList defaultItems_{QString(), QStringLiteral("선택1"), QStringLiteral("선택2"),
                            QStringLiteral("선택3")};
  QStringList gradeItems_{QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
  QStringList nameItems_, dutyItems_, classItems_, numberItems_;
  QPushButton* create_ = nullptr;
  QPushButton* continue_ = nullptr;
  QPushButton* bulk_ = nullptr;
  QPushButton* close_ = nullptr;
  QGridLayout* buttons_ = nullptr;
  bool narrow_ = false;
  int running_ = 0;
};

// The alert after "만들기".
inline constexpr char kPersonCreatedText[] =
    "새로 만든 사용자 임시 정보는 '우리의 방'에 배정되지 않아 '전체 구성원' 탭(우리의 방 목록에서 '전체' "
    "더블클릭)에서 "
    "확인할 수 있습니다.\n 등록 일 또는 수정일 칼럼으로 정렬하시면 보다 쉽게 확인할 수 있습니다.";

}  // namespace tixo::admin
