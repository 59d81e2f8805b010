#pragma once
// The box workspace's screens as other screens open them, with their typed
// arguments (widgets/screen_args.h). Callers include this header, not the
// screens'.
//
//   LayoutNavigationFrame       the desktop workspace frame
//   LayoutBoxAllListViewMobile  the phone's box list
//   LayoutBoxEditView           the box editor (no box: a new one)
//   LayoutBoxFormView           the form view
//   LayoutBoxResponseCheckView  the response check view
//   LayoutBoxResponseView       the fill-in view
//
// The box lists and the chat bubble hand the records and a close action,
// which the screen calls when the user leaves it (on the desktop the lists
// show the screen inside their page); a caller by name may give codes
// instead (boxcode, rescode) and the screen closes through the navigator.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "widgets/screen_args.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

struct NavigationFrameArgs {
  static constexpr char kScreen[] = "LayoutNavigationFrame";
  static constexpr auto fields() { return std::tuple{}; }
};

struct AllBoxesMobileArgs {
  static constexpr char kScreen[] = "LayoutBoxAllListViewMobile";
  static constexpr auto fields() { return std::tuple{}; }
};

// The editor: the box record, else the pooled box of boxcode, else the box
// as JSON text; none of them: a new box.
struct BoxEditArgs {
  static constexpr char kScreen[] = "LayoutBoxEditView";
  std::function<void()> onClose{};
  BoxMainPtr boxMain{};
  QString boxcode{};
  QString box{};
  static constexpr auto fields() {
    return std::tuple{arg("onClose", &BoxEditArgs::onClose), arg("boxMain", &BoxEditArgs::boxMain),
                      arg("boxcode", &BoxEditArgs::boxcode), arg("box", &BoxEditArgs::box)};
  }
};

struct BoxFormArgs {
  static constexpr char kScreen[] = "LayoutBoxFormView";
  std::function<void()> onClose{};
  BoxMainPtr boxMain{};
  QString boxcode{};
  QString box{};
  static constexpr auto fields() {
    return std::tuple{arg("onClose", &BoxFormArgs::onClose), arg("boxMain", &BoxFormArgs::boxMain),
                      arg("boxcode", &BoxFormArgs::boxcode), arg("box", &BoxFormArgs::box)};
  }
};

// The check view: the box record or its pooled code; no tree tabs: the
// public, personal and friend tabs.
struct BoxCheckArgs {
  static constexpr char kScreen[] = "LayoutBoxResponseCheckView";
  std::function<void()> onClose{};
  BoxMainPtr boxMain{};
  QString boxcode{};
  QStringList treeTabs{};
  bool allowResponseList = true;
  static constexpr auto fields() {
    return std::tuple{arg("onClose", &BoxCheckArgs::onClose), arg("boxMain", &BoxCheckArgs::boxMain),
                      arg("boxcode", &BoxCheckArgs::boxcode), arg("treeTabs", &BoxCheckArgs::treeTabs),
                      arg("allowResponseList", &BoxCheckArgs::allowResponseList)};
  }
};

// The fill-in view: the answer record, else the pooled answer of boxcode
// (rescode, else the logged-in user's).
struct BoxFillInArgs {
  static constexpr char kScreen[] = "LayoutBoxResponseView";
  std::function<void()> onClose{};
  BoxUserResponsePtr response{};
  bool isFromList = false;
  QString boxcode{};
  QString rescode{};
  static constexpr auto fields() {
    return std::tuple{arg("onClose", &BoxFillInArgs::onClose), arg("response", &BoxFillInArgs::response),
                      arg("isFromList", &BoxFillInArgs::isFromList), arg("boxcode", &BoxFillInArgs::boxcode),
                      arg("rescode", &BoxFillInArgs::rescode)};
  }
};

// The workspace rail's other pages, registered by their own screen families
// (the record page by records/editor, the organisation page by admin).
struct RecordListArgs {
  static constexpr char kScreen[] = "EdrListView";
  static constexpr auto fields() { return std::tuple{}; }
};
// The portfolio's reference box view, shown over the record screens while
// the portfolio-reference mode is on, for the mode's activity (none: the
// mode was entered from the menu bar).
struct RefBoxViewArgs {
  static constexpr char kScreen[] = "RefBoxView";
  std::optional<QString> activityCode{};
  static constexpr auto fields() { return std::tuple{arg("activityCode", &RefBoxViewArgs::activityCode)}; }
};
struct AdminManagerArgs {
  static constexpr char kScreen[] = "LayoutAdminManagerView";
  static constexpr auto fields() { return std::tuple{}; }
};

}  // namespace tixo::routes
