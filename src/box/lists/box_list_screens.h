#pragma once
// The screens of the box workspace by name, the arguments the box lists give
// the screens they open, and the install function the start-up calls.
//
// The lists open the box editor, the form view, the response check view and
// the fill-in view (their own subsystems register them; their typed
// arguments are in widgets/box_routes.h); on the desktop the opened screen
// covers the list inside the page, on phones it is pushed. Every one gets a
// close action, which it calls when the user leaves it.
//
// Until a screen's own factory is registered, installBoxListScreens()
// registers a placeholder for it: a top bar whose back arrow runs the close
// action, over the "not ready yet" text.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "widgets/box_routes.h"
#include "widgets/navigator.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

// The box list pages of the navigation frame. The frame hands each page its
// value; the pages keep it and decide nothing on it.
enum class BoxPageType { boxMessage, boxDocument };

namespace tixo::box::box_list_screens {

// "BoxPageType." followed by the value's name.
QString toString(BoxPageType type);

inline constexpr const char* kNavigationFrame = tixo::routes::NavigationFrameArgs::kScreen;
inline constexpr const char* kAllBoxesMobile = tixo::routes::AllBoxesMobileArgs::kScreen;
inline constexpr const char* kEditView = tixo::routes::BoxEditArgs::kScreen;
inline constexpr const char* kFormView = tixo::routes::BoxFormArgs::kScreen;
inline constexpr const char* kCheckView = tixo::routes::BoxCheckArgs::kScreen;
inline constexpr const char* kFillInView = tixo::routes::BoxFillInArgs::kScreen;
// The rail's other pages (their subsystems register them).
inline constexpr const char* kRecordList = tixo::routes::RecordListArgs::kScreen;
inline constexpr const char* kAdminManager = tixo::routes::AdminManagerArgs::kScreen;

// The screens the lists open: a box's editor (the form view for a form
// box; no box: a new one), its check view, an answer's fill-in view.
tixo::shell::ScreenRequest editScreen(std::function<void()> onClose, BoxMainPtr box);
tixo::shell::ScreenRequest checkScreen(std::function<void()> onClose, BoxMainPtr box, QStringList treeTabs,
                                       bool allowResponseList);
tixo::shell::ScreenRequest fillInScreen(std::function<void()> onClose, BoxUserResponsePtr response);

// What a recorded request of one of them carries (null when it carries none).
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

}  // namespace tixo::box::box_list_screens
