#pragma once
// The response check screen's rules, apart from its widgets: who may see
// whose answer, which tabs a viewer gets, the page fit and navigation, the
// overview's and the data sheet's rows and cells, the status chart's bars,
// the receiver trees' member lines, the menu bar's layout and the sketch
// address. Pure functions over the box records, so each is tested alone.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"
#include "models/model_user.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::box::box_check {

// The page tab's label until an answer is opened: four blanks, ". . .",
// four blanks.
inline const QString kPageTabLabel = QStringLiteral("    . . .    ");
// The refusal of another member's answer.
inline const QString kRefusalText = QStringLiteral("다른 사람의 응답은 확인할 수 없습니다.");
// Item kinds that have no column in the data sheet.
bool hasNoDataColumn(const QString& itemType);

// --- who sees what ---

// What the access rule reads of the viewer, the box and the answer.
struct AccessFacts {
  bool responderIsMe = false;
  bool isMyBox = false;
  bool responderIsFamily = false;  // the responder is one of my related users
  bool ownerIsTeacher = false;
  bool iAmTeacher = false;
  bool responderIsTeacher = false;
  bool isMyApprovalTurn = false;
  bool isForwardTarget = false;
  bool isApprovalViewer = false;  // an approver whose part is done, or any approver once it ended
  QString boxType{};
};
// Whether the viewer may see the answer: their own, the owner, a family
// member of the responder in a box no teacher sent, a teacher looking at a
// non-teacher, the approvers and forward targets, and teachers in a filled
// form box.
bool mayViewResponse(const AccessFacts& facts);

// The roles of the content tabs, in the order they stand. Tabs are told
// apart by role, never by their (translated) label.
enum class ContentTab { ResponseList, DataSheet, Page };

struct TabChoice {
  QStringList treeTabs;  // labels of the receiver-tree tabs
  QList<ContentTab> contentTabs;
  bool isFormBox = false;
};
// The receiver-tree and content tabs of the viewer. offeredTreeTabs are the
// opener's labels (localized "public_chatlist", "personal_chatlist",
// "friend"); a label whose receivers the box lacks is dropped.
TabChoice chooseTabs(const BoxMain& box, const User& viewer, const QStringList& offeredTreeTabs,
                     bool allowResponseList, bool hasPublicRoom, bool hasPersonalRoom, bool hasUsers);
bool isFormBoxType(const QString& type);
// The position of the page tab after a DONE answer is opened: 0 for a form
// box, else 2 with three tabs or more, else 1 (a single tab stays at 0).
int pageTabIndexAfterOpen(bool isFormBox, int tabCount);

// --- page fit and navigation ---

struct PageFit {
  double pageWidth = 0;
  double pageHeight = 0;
  QPointF offset;
  double scaleratio = 1.0;
  double pdfRatio = 1.0;
  double viewRatio = 1.0;
};
// Fits a page of the given size into the area: as wide as the area when
// the area is relatively narrower than the page (centred vertically), else
// as high (centred horizontally); scaleratio = shown width / 1280. None
// when a size is not positive.
std::optional<PageFit> fitPage(double areaWidth, double areaHeight, double pageWidth, double pageHeight);
// Page n of count, stepping forward or back and wrapping at both ends.
int nextPage(int current, int count);
int previousPage(int current, int count);

// --- status chart ---

struct ChartData {
  QString label;
  double value = 0;  // share of all answers in percent; NaN without answers
  int count = 0;
  QColor color;
};
// The bar's height for a share: none for 1 % or less and for NaN, else
// max(1.4 x value, 32).
std::optional<double> barHeight(double value);
// The chart's four columns: all, answered (DONE), writing (READ, WORKING,
// REJECT and other words) and not received (UNREAD, no answer), each
// counted once per receiver from the box's answers.
QList<ChartData> statusChartFeed(const BoxMain& box);

// --- response overview and data sheet ---

// The answers the overview and the sheet list: status "DONE", in list order.
QList<BoxUserResponsePtr> submittedResponses(const BoxMain& box);
// The overview row title: "[" + name + "] " + the box title.
QString overviewTitle(const QString& responderName, const BoxMainPtr& parent);
// The overview's search text: the answer values, shortened to about 80
// characters, "(" ... ")".
QString responseSearchText(const BoxUserResponse& response);

// The sheet's column titles: the localized "author", then one per item of
// the first answer's box that has a column, "Name.p2" for page 2 and on.
QStringList dataSheetColumns(const QList<BoxUserResponsePtr>& responses);
// One cell of an item kind from an answer entry (none when missing):
// dates as "yyyy년 M월 d일", true as "✓", false, null and "null" empty; an
// unanswered list ("...") is empty.
QString dataSheetCell(const QString& itemType, const tixo::Json* entry);
// The cells of one row: the responder's display name, then the item cells
// of the answer's box, in item order.
QStringList dataSheetRow(const BoxUserResponse& response, const QString& responderName);

// --- receiver trees ---

struct MemberLines {
  QString title;
  QString subtitle;
};
// A member's title and subtitle by user type; for an associate, the names
// of related students + " 의 보호자", or of related staff + " 의 가족".
MemberLines memberLines(User& user);
// A room's title: its name, with " (n명)" from three receiving members.
QString roomTitle(const QString& displayName, int receivingMembers);
// The ring: none for DONE, true (red) for UNREAD, false (blue) otherwise.
std::optional<bool> statusRing(const QString& status);
// The answers of one member (same user and group code), in list order.
QList<BoxUserResponsePtr> responsesOfMember(const BoxMain& box, const User& member);

// --- approval badge ---

struct ApprovalBadge {
  QString text;
  QColor buttonColor;
  QColor textColor;
  int bottom = 5;  // distance from the page area's bottom
};
// The badge over the page of an approval box, by the box's approval status
// (none: no derived approval state).
ApprovalBadge approvalBadge(const std::optional<QString>& approvalStatus, bool isOwner, bool isMyApprovalTurn,
                            const QString& currentApproverName);

// --- menu bar ---

// The gap before the menu bar's buttons.
int menuLeadingGap(double frameWidth, bool isDesktop, bool showTreePanel, bool isStatusView);

// --- sketches ---

// The sketch to show: the index kept while inside the list, else the first
// entry of the page (by "pageindex" as text), else -1.
int chooseSketchIndex(int current, const QList<tixo::Json>& sketches, int pageNumber);
// The sketch picture's address, its query percent-encoded.
QString sketchAddress(const QString& host, int port, const QString& viewerCode, const QString& fileName);

}  // namespace tixo::box::box_check
