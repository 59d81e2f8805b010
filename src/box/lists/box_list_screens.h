#pragma once
// The screens of the box workspace by name, the arguments the box lists give
// the screens they open, and the install function the start-up calls.
//
// The lists open the box editor, the form view, the response check view and
// the fill-in view by these names (their own subsystems register them); on
// the desktop the opened screen covers the list inside the page, on phones
// it is pushed. Every one gets a close action, which it calls when the user
// leaves it:
//
//   "LayoutBoxEditView"          onClose, boxMain (none: a new box)
//   "LayoutBoxFormView"          onClose, boxMain
//   "LayoutBoxResponseCheckView" onClose, boxMain, treeTabs, allowResponseList
//   "LayoutBoxResponseView"      onClose, response, isFromList (false)
//
// Until a screen's own factory is registered, installBoxListScreens()
// registers a placeholder for it: a top bar whose back arrow runs the close
// action, over the "not ready yet" text.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

// The close action handed to a screen the box lists open (carried in a
// QVariant, like the box and the answer, which need no declaration in Qt 6).
struct BoxCloseAction {
  std::function<void()> run;
};

// The box list pages of the navigation frame. The frame hands each page its
// value; the pages keep it and decide nothing on it.
enum class BoxPageType { boxMessage, boxDocument };

namespace box_list_screens {

// "BoxPageType." followed by the value's name.
QString toString(BoxPageType type);

inline constexpr char kNavigationFrame[] = "LayoutNavigationFrame";
inline constexpr char kAllBoxesMobile[] = "LayoutBoxAllListViewMobile";
inline constexpr char kEditView[] = "LayoutBoxEditView";
inline constexpr char kFormView[] = "LayoutBoxFormView";
inline constexpr char kCheckView[] = "LayoutBoxResponseCheckView";
inline constexpr char kFillInView[] = "LayoutBoxResponseView";
// The rail's other pages (their subsystems register them).
inline constexpr char kRecordList[] = "EdrListView";
inline constexpr char kAdminManager[] = "LayoutAdminManagerView";
inline constexpr char kSettings[] = "SettingScreen";

// Argument keys.
inline constexpr char kOnClose[] = "onClose";
inline constexpr char kBoxMain[] = "boxMain";
inline constexpr char kTreeTabs[] = "treeTabs";
inline constexpr char kAllowResponseList[] = "allowResponseList";
inline constexpr char kResponse[] = "response";
inline constexpr char kIsFromList[] = "isFromList";

// The arguments of each screen.
QVariantMap editArgs(std::function<void()> onClose, BoxMainPtr box);
QVariantMap checkArgs(std::function<void()> onClose, BoxMainPtr box, QStringList treeTabs,
                      bool allowResponseList);
QVariantMap fillInArgs(std::function<void()> onClose, BoxUserResponsePtr response);

// Reading them back (a screen's factory).
std::function<void()> closeActionOf(const QVariantMap& args);
BoxMainPtr boxOf(const QVariantMap& args);
BoxUserResponsePtr responseOf(const QVariantMap& args);

// A page for a screen that is not built yet: the top bar titled title with
// a back arrow running onClose, over the "not ready yet" text.
QWidget* makePlaceholderPage(const QString& name, const QString& title, std::function<void()> onClose);

// Registers the navigation frame, the all-boxes list and, where nobody has
// yet, the placeholders of the screens the lists open. Calling it again
// changes nothing.
void installBoxListScreens();

}  // namespace box_list_screens
