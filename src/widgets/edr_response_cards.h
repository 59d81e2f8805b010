#pragma once
// The cards the school-record and portfolio screens show for one response
// to a box:
//   - ActivityContentsBoxUserWidget: the responder's picture and name,
//     "작성자: " with the box sender's name, "응답보기", and with an activity
//     code "앞에붙이기" and "붙이기"; below them the memo (tcomment; "null"
//     shows as empty) in a rounded box, its lines broken at the box's width
//     (inside a word too long for it), so a link never widens the card. "응답보기" and a double tap on the
//     memo run the open action. A paste button stores one note for the
//     responder through the one-note call of the record note holder (in
//     front or at the end) and then runs its after-paste action; a paste
//     that fails shows the error snack "붙이기에 실패했습니다. 다시
//     시도해주세요." and runs none.
//   - EachStudentTComment: the memo card of a user's response: picture and
//     name, "응답일 : " with the response's date, a copy icon ("내용 전체
//     복사"), "선생님 메모", "복사", the memo's length with "자", the memo.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "models/model_user.h"

#include <QFrame>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class EdrActivityContentProvider;
class QLabel;
class QPushButton;

namespace tixo::widgets::edr_cards {

// The cards' texts: keys of the label table, looked up in the user's
// language when a card is made ("%1" is the name, the date or the count).
inline constexpr auto kWriterLabel = "edr_card_writer";  // "작성자: %1"
inline constexpr auto kPasteFront = "앞에붙이기";
inline constexpr auto kPasteEnd = "붙이기";
inline constexpr auto kPasteFailed = "붙이기에 실패했습니다. 다시 시도해주세요.";
inline constexpr auto kAnsweredLabel = "edr_card_answered";   // "응답일 : %1"
inline constexpr auto kCopyAllTooltip = "edr_card_copy_all";  // "내용 전체 복사"
inline constexpr auto kMemoHeading = "선생님 메모";
inline constexpr auto kCopy = "복사";
inline constexpr auto kLengthLabel = "edr_card_length";  // "%1자"

// A text of the cards in the user's language.
QString cardText(const char* key);

// The memo as the cards show it: "null" is no memo.
QString shownMemo(const QString& tcomment);

}  // namespace tixo::widgets::edr_cards

class ActivityContentsBoxUserWidget : public QFrame {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onOpen;
    std::function<void()> afterPasteFront;
    std::function<void()> afterPasteEnd;
  };

  // `notes` is the holder the pastes store through (the process-wide one
  // when none is given).
  ActivityContentsBoxUserWidget(BoxMainPtr box, BoxUserResponsePtr response,
                                std::optional<QString> activityCode, Actions actions,
                                QWidget* parent = nullptr, EdrActivityContentProvider* notes = nullptr);

  const BoxUserResponsePtr& response() const { return response_; }
  bool isPasting() const { return pasting_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<> paste(bool front);

  BoxMainPtr box_;
  BoxUserResponsePtr response_;
  std::optional<QString> activityCode_;
  Actions actions_;
  EdrActivityContentProvider* notes_;
  QLabel* memo_ = nullptr;
  QPushButton* front_ = nullptr;
  QPushButton* end_ = nullptr;
  bool pasting_ = false;
};

class EachStudentTComment : public QFrame {
  Q_OBJECT
 public:
  EachStudentTComment(UserPtr user, BoxUserResponsePtr response, QWidget* parent = nullptr);

  // What the copy buttons put on the clipboard.
  QString memo() const { return memo_; }

 private:
  void copyMemo() const;

  UserPtr user_;
  BoxUserResponsePtr response_;
  QString memo_;
};
