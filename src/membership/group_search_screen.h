#pragma once
// SearchVekoScreen: the ways into a group, opened by the group list's "add a
// group" card:
//   - an eight-character invite code, checked with the server: a link to the
//     member who issued it ("2"), an unknown code ("1"), or a member's own
//     code ("0"), which, typed while nobody is signed in, signs that member
//     in, but only with the one-time credential the check answers and
//     through the one login completion; without a credential nobody is
//     signed in;
//   - the QR scan screen;
//   - the group type board, which opens the group create page;
//   - for staff, a search of groups by name (the groups of which the user is
//     a member open from the results).
// Opened by name: "SearchVekoScreen".

#include "models/model_group.h"
#include "models/model_invitecode.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QPushButton;

namespace tixo::membership {

class VekoGroupCardWidget;

class SearchVekoScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SearchVekoScreen(QWidget* parent = nullptr);
  ~SearchVekoScreen() override;

  // The keyword field's submission (staff only).
  QCoro::Task<> searchGroups();
  // The "확인" of the code field.
  QCoro::Task<> checkInviteCode();
  // A result card's tap.
  QCoro::Task<> openGroup(QString groupcode);
  // A board tap: the create page for the type.
  void openCreateView(GroupType type);
  void clearSearch();
  void toggleExpanded();

  QLineEdit* keywordField() const { return keyword_; }
  QLineEdit* codeField() const { return code_; }
  bool isBusy() const { return busy_; }
  bool isExpanded() const { return expanded_; }
  bool showsResults() const;
  QList<VekoGroupCardWidget*> resultCards() const;
  int resultRows() const { return resultRows_; }
  bool codeLooksComplete() const;
  const QString& lastKeyword() const { return lastKeyword_; }

 Q_SIGNALS:
  void changed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void buildResults(QVBoxLayout* into);
  void buildInviteSection(QVBoxLayout* into);
  void refreshCodeButton();
  void announcePresence();
  void closeScreen();
  QCoro::Task<> welcomeMember(InviteCodePtr entry, QString credential);

  QString lastKeyword_;
  bool expanded_ = true;
  bool busy_ = false;
  bool presenceSent_ = false;
  bool keywordHadText_ = false;
  int resultRows_ = 0;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  QLineEdit* keyword_ = nullptr;
  QLineEdit* code_ = nullptr;
  QPushButton* codeOk_ = nullptr;
  QWidget* header_ = nullptr;
};

void installGroupSearchScreen();

}  // namespace tixo::membership
