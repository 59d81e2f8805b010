#pragma once
// RefBoxView: the "포트폴리오 참조하기" screen the record editor lays over
// the record screens while the portfolio-reference mode is on (the
// navigator's "RefBoxView"). With the mode's activity code it is in paste
// mode: it lists the answers of the record's members only and its header
// offers "앞에붙이기" and "붙이기", which store every listed memo as a new
// note of its student under the activity (in front or at the end). Without
// one it only browses: the answers of every responder, no paste.
//
// Layout: the header (title, paste buttons, "닫기", which leaves the mode),
// a divider, then the box cards of the user's sent box messages on the left
// (331 wide; on a narrow screen over the answers, full width; with the search row, which filters the cards by
// title, Korean initial consonants included, and drops the selection when it hides the selected box) and the
// submitted answers of the selected box on the right.
// Opening an answer shows the response view in place of header and panes; closing it brings them back and
// resynchronises the box pools, and the view redraws with what that merged.
//
// The box list is taken once, when the view is made; the answer list holds
// the pools' own records. A paste that the server refuses keeps the
// selection and shows the error snack; a successful one clears it.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BoxCardWidget;
class EdrActivityContentProvider;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace tixo::records::portfolio {

class RefBoxView : public QWidget {
  Q_OBJECT
 public:
  // Makes the view of one opened answer; onClose is the view's way back.
  using ResponseViewMaker =
      std::function<QWidget*(BoxUserResponsePtr response, std::function<void()> onClose, QWidget* parent)>;

  struct Options {
    // The holder the pastes store through (none: the process-wide one).
    EdrActivityContentProvider* notes = nullptr;
    // None: the portfolio response view.
    ResponseViewMaker makeResponseView;
  };

  explicit RefBoxView(std::optional<QString> activityCode, QWidget* parent = nullptr);
  RefBoxView(std::optional<QString> activityCode, Options options, QWidget* parent = nullptr);
  ~RefBoxView() override;

  bool isPasteMode() const { return activityCode_.has_value(); }
  const QList<BoxMainPtr>& boxList() const { return boxes_; }
  const BoxMainPtr& selectedBox() const { return selected_; }
  const QList<BoxUserResponsePtr>& responseList() const { return responses_; }
  const BoxUserResponsePtr& openedResponse() const { return opened_; }
  // The cards shown now (after the search filter).
  QList<BoxCardWidget*> boxCards() const;
  QWidget* openedView() const { return openedView_; }
  QLineEdit* searchField() const { return search_; }
  bool isPasting() const { return pasting_; }

  // What a tap on a card, the view-response button and the header buttons do.
  void selectBox(const BoxMainPtr& box);
  void openResponse(const BoxUserResponsePtr& response);
  void closeResponse();
  QCoro::Task<> pasteAll(bool front);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildHeader(QVBoxLayout* column);
  QWidget* buildLists();
  void redraw();
  void fillBoxCards();
  void fillResponses();
  QCoro::Task<> resyncPools();

  std::optional<QString> activityCode_;
  Options options_;
  QList<BoxMainPtr> boxes_;
  BoxMainPtr selected_;
  QList<BoxUserResponsePtr> responses_;
  BoxUserResponsePtr opened_;
  bool pasting_ = false;

  QStackedLayout* pages_ = nullptr;
  QWidget* listsPage_ = nullptr;
  QWidget* openedView_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* clear_ = nullptr;
  QBoxLayout* panesRow_ = nullptr;
  QWidget* leftPane_ = nullptr;
  QWidget* paneDivider_ = nullptr;
  QVBoxLayout* boxColumn_ = nullptr;
  QVBoxLayout* responseColumn_ = nullptr;
};

// Registers "RefBoxView" with the navigator (the record editor's layer
// makes it by that name).
void installPortfolioScreens();

}  // namespace tixo::records::portfolio
