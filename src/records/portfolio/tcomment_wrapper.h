#pragma once
// TCommentWrapper: the teacher memo section of the portfolio response
// view's side panel. It shows the responder's memo card (picture and name,
// the answer date, the copy buttons, "선생님 메모", the memo's length with
// "자" and the memo) and, right-aligned below it, "메모 편집", which opens
// the memo dialog with the current memo.
//
// Saving stores the text as the answer's tcomment on the server; only when
// the server took it does the answer take the text and the update callback
// receive a copy of the answer carrying the new memo (the same text saved
// again calls back as well). A refused or failed save counts as a failure:
// the dialog stays open with "저장에 실패했습니다. 다시 시도해주세요.",
// the answer keeps its old memo and nothing is called back.
//
// The panel keeps no memo of its own: setResponse (the view's update) puts
// the card up anew for the answer it is given.

#include "box/model/model_box_user_response.h"
#include "models/model_user.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class EachStudentTComment;
class QPushButton;
class QVBoxLayout;

namespace tixo::records::portfolio {

inline constexpr auto kEditMemo = "메모 편집";

class TCommentWrapper : public QWidget {
  Q_OBJECT
 public:
  using UpdateFn = std::function<void(BoxUserResponsePtr)>;

  TCommentWrapper(BoxUserResponsePtr response, UpdateFn onUpdate, QWidget* parent = nullptr);

  void setResponse(BoxUserResponsePtr response);
  const BoxUserResponsePtr& response() const { return response_; }
  EachStudentTComment* card() const { return card_; }
  QPushButton* editButton() const { return edit_; }
  // The key the card is built under: rescode, "-", tcomment.
  QString cardKey() const;

  // "메모 편집": the memo dialog, completed when it closed.
  QCoro::Task<> editMemo();

 private:
  static QCoro::Task<bool> saveMemo(QPointer<TCommentWrapper> self, BoxUserResponsePtr response,
                                    QString text);
  UserPtr student() const;
  void rebuild();

  BoxUserResponsePtr response_;
  UpdateFn onUpdate_;
  QVBoxLayout* column_ = nullptr;
  EachStudentTComment* card_ = nullptr;
  QPushButton* edit_ = nullptr;
};

}  // namespace tixo::records::portfolio
