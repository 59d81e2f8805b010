#pragma once
// LayoutNavigationFrame: the workspace of the desktop sub window: a narrow
// rail on the left and, beside it, exactly one page: the box documents page,
// the box messages page, the school-record page (school groups, teachers)
// or the organisation page (the admin manager). The frame decides which
// destinations exist from the current group and the signed-in user, keeps
// the selected page, and starts one synchronisation of the box pools when it
// opens. Choosing a destination makes its page anew.

#include "models/model_group.h"
#include "models/model_user.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

class LayoutNavigationFrame : public QWidget {
  Q_OBJECT
 public:
  explicit LayoutNavigationFrame(QWidget* parent = nullptr);
  ~LayoutNavigationFrame() override;

  enum class Destination { documents, messages, records, organisation };
  // The rail's destinations for the group and user (their position is the
  // page index).
  static QList<Destination> destinationsFor(const GroupMain& group, const User& user, bool isRndStaff);
  // The tooltip of a destination.
  static QString tooltipOf(Destination destination);
  // What the page of an index is for the group and user; none when the
  // index names no page (only the rail shows).
  enum class PageKind { documents, messages, records, recordsPlaceholder, organisation };
  static std::optional<PageKind> pageFor(int index, const GroupMain& group, const User& user);
  static bool isSchoolGroup(const GroupMain& group);
  static QString recordPlaceholderText();

  int pageIndex() const { return pageIndex_; }
  void setPageIndex(int index);
  QList<Destination> destinations() const { return destinations_; }
  QList<QToolButton*> railButtons() const { return buttons_; }
  QToolButton* closeButton() const { return close_; }
  QWidget* currentPage() const { return page_; }
  std::optional<PageKind> currentPageKind() const { return pageKind_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildRail();
  void rebuildPage();
  QWidget* makePage(PageKind kind);

  int pageIndex_ = 0;
  QList<Destination> destinations_;
  std::optional<PageKind> pageKind_;
  QWidget* rail_ = nullptr;
  QVBoxLayout* railColumn_ = nullptr;
  QToolButton* close_ = nullptr;
  QList<QToolButton*> buttons_;
  QWidget* pageHost_ = nullptr;
  QPointer<QWidget> page_;
  bool firstShown_ = false;
};
