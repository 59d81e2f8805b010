#pragma once
// What the box edit view and the form write view do beyond drawing: the
// background PDF and the page shown, the document record that follows the
// background, the item load, saving ("savebox" after the background's
// upload) and sending (a box message with its chat notices; for a form, a
// FORM_BOXMESSAGE with the filled form response). The screens draw this
// state and call these steps; the steps ask and tell the user through
// box_editor_hooks on the context widget.
//
// The document, its items and modes live in BOX_INTERFACE_PROVIDER; the
// receivers of a send come from ADMIN_CENTRAL_PROVIDER's receiver
// selection. Everything runs on the UI thread; changed() asks the screen to
// redraw. A step that finishes after its screen closed still completes
// its writes, but asks nothing more of the user.

#include "box/editor/box_pdf_background.h"
#include "box/model/model_box_main.h"
#include "box/model/movable_box_model.h"
#include "foundation/json.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ADMIN_CENTRAL_PROVIDER;
class BOX_INTERFACE_PROVIDER;
class QWidget;

namespace tixo::box::box_send {

inline const QString kNoticePrefix = QStringLiteral("박스메시지가 도착했습니다.\n");
inline const QString kSendConfirmTitle = QStringLiteral("이렇게 전달됩니다. 보낼까요?");
inline const QString kSendTip = QStringLiteral(
    "팁! 박스 메시지 제목과 설명을 작성하면 받는 이에게 도움이 돼요. 🙂");
inline const QString kNoReceiversText = QStringLiteral(
    "박스메시지를 전달 대상이 없습니다. 왼쪽 우리의 방과 나만의 방 또는 친구 선택 패널에서 전달 대상을 "
    "선택해주세요.");
inline const QString kValuesOnSendText = QStringLiteral(
    "설정된 초기입력 정보가 있습니다. 초기값으로 입력한 것이 아니면 삭제하는 것이 좋습니다. 삭제할까요? "
    "압력된 해당 "
    "초기값은 미리보기를 통해 확인할 수 있습니다.");
inline const QString kValuesOnSaveText = QStringLiteral(
    "설정된 입력 정보가 있습니다. 초기값으로 입력한 것이 아니면 삭제하는 것이 좋습니다. 삭제할까요?");
inline const QString kSendFailedText = QStringLiteral("박스메시지 전송을 실패했습니다. 다시 시도해주세요.");
inline const QString kSentText = QStringLiteral(
    "박스메시지를 보냈습니다. 보낸 박스메시지는 채팅방과 보낸 박스 목록에서 확인할 수 있습니다.");
inline const QString kFormNoReceiverText =
    QStringLiteral("수신대상이 없습니다. 친구 목록에서 수신대상을 선택하세요.");
inline const QString kFormRequiredText =
    QStringLiteral("입력되지 않은 필수 입력항목이 있습니다? 다시 확인해주세요..");
inline const QString kFormSendFailedText =
    QStringLiteral("죄송합니다. 박스메시지 전송을 실패했습니다. 다시 시도해주세요.");
inline const QString kSaveSnack = QStringLiteral("저장하기!");
inline const QString kSaveFailedSnack = QStringLiteral("저장 실패!");
inline const QString kSendSnack = QStringLiteral("박스 보내기!");
inline const QString kSendFailedSnack = QStringLiteral("보내기 실패!");
inline const QString kFormSentSnack = QStringLiteral("전송하기!");

// The items sorted by index ascending.
QList<MovableBoxDataPtr> sortedItems(const QList<MovableBoxDataPtr>& items);
// The form response: one {"pageindex", "index", "parentindex", "name",
// "value"} per item, in index order.
QList<tixo::Json> formResponseOf(const QList<MovableBoxDataPtr>& sorted);
// The first required item the form send refuses to go without (its index),
// or none. Only a missing value fails; radio and approval items never do,
// nor anything under an approval item, nor a signature under any parent.
std::optional<std::int64_t> firstMissingRequired(const QList<MovableBoxDataPtr>& sorted);
// A new "temporary_boxcode_" code.
QString newTemporaryBoxCode();

}  // namespace tixo::box::box_send

class BoxEditSession : public QObject, public std::enable_shared_from_this<BoxEditSession> {
  Q_OBJECT
 public:
  enum class Kind { editor, formWrite };

  // Held by a std::shared_ptr (a step that is running keeps its session
  // alive after the screen has gone); never given a QObject parent.
  BoxEditSession(Kind kind, BoxMainPtr givenBox, BOX_INTERFACE_PROVIDER& holder,
                 ADMIN_CENTRAL_PROVIDER& admin);
  ~BoxEditSession() override;

  Kind kind() const { return kind_; }
  // The widget dialogs and snacks show over.
  void setContext(QWidget* context);

  // The screen's start (before its first frame) and its first-frame step.
  void start();
  QCoro::Task<> firstFrame();

  // --- the background ---
  QCoro::Task<> openDocument();
  QCoro::Task<> updatePdfDocument(QString desc = {});
  QCoro::Task<> onPdfPageChanged(int page);
  // Opens a picked PDF file as the background (Load, Image).
  QCoro::Task<> openPickedPdf(QString path);
  // The menu's Load and Image commands (file dialogs through the hooks).
  QCoro::Task<> loadPdf();
  QCoro::Task<> loadImages();
  // Page navigation: previous from page 1 goes to the last, next from the
  // last to page 1.
  void previousPage();
  void nextPage();

  // --- commands ---
  void addItem();
  void togglePreview();
  QCoro::Task<> saveBox();
  // The editor's send: confirmation with the box card, then the box
  // message and its notices. panelShown: the receiver panel is shown.
  QCoro::Task<> send(bool panelShown = true);
  // The form write view's send.
  QCoro::Task<> sendForm();
  // Resets the holder before the screen is left.
  void closeBox();

  // --- state the screens draw ---
  BoxPdfBackground& pdf() { return pdf_; }
  bool hasPage() const { return currentPage_.has_value(); }
  std::optional<int> shownPageNumber() const { return shownPage_; }
  // The shown page's size in points.
  QSizeF pageSize() const { return pageSize_; }
  bool isFormView() const { return isFormView_; }
  bool isSaved() const { return isSaved_; }
  bool isBusy() const { return isBusy_; }
  bool isSending() const { return isSending_; }
  const BoxMainPtr& givenBox() const { return given_; }

 Q_SIGNALS:
  void changed();

 private:
  QWidget* context() const;
  void rebuild() { Q_EMIT changed(); }
  // Dialogs and snacks only while the screen is there.
  QCoro::Task<int> ask(QString title, QString text, QStringList buttons);
  QCoro::Task<> snack(QString text);
  void closeBackground();
  QCoro::Task<bool> uploadBackground();
  QCoro::Task<> deliverNotices(BoxMainPtr document, bool withAdminRooms, bool pauseBetweenRooms);
  void writeBackIntoGiven();

  Kind kind_;
  BoxMainPtr given_;
  BOX_INTERFACE_PROVIDER& holder_;
  ADMIN_CENTRAL_PROVIDER& admin_;
  QPointer<QWidget> context_;
  BoxPdfBackground pdf_;
  std::optional<int> currentPage_;
  std::optional<int> shownPage_;
  QSizeF pageSize_;
  bool isFormView_ = false;
  bool isSaved_ = false;
  bool isBusy_ = false;
  bool isSending_ = false;
};
