#pragma once
// Veko_Home: the main home shown while someone is signed in. It always shows
// the group list (opened by name: "VekoGroupListView" {}), and when it comes
// to the front it becomes the current screen context of the routines that
// have no screen of their own.
//
// installHomeScreens() registers the screens of the homes and of the service
// notice with the navigator's screen table:
//   "Veko_Home"        {}
//   "Veko_GroupHome"   see group_home.h
//   "MoreView"         {}
//   "UnderMaintenance" {data: the status answer body as JSON text,
//                       enableExit: bool}

#include <QStringList>
#include <QWidget>

class Veko_Home : public QWidget {
  Q_OBJECT
 public:
  explicit Veko_Home(QWidget* parent = nullptr);
  ~Veko_Home() override;

  // The pages the home knows, in order; only the first is ever shown.
  static QStringList pageNames();
  // The shown page's index: always 0, the group list.
  int pageIndex() const { return kPageIndex; }
  QWidget* page() const { return page_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static constexpr int kPageIndex = 0;
  QWidget* page_ = nullptr;
  bool firstShown_ = false;
};

namespace tixo::shell {
void installHomeScreens();
}  // namespace tixo::shell
