/*
 * Works out what the response check screen offers and shows as plain values: who may look, which
 * tabs appear, how a page fits, what the chart, the data sheet and the labels say. No state is
 * kept between calls beyond a few constant status words. Box items and answers arrive as loose
 * JSON, so the helpers at the top turn missing or oddly typed members into defaults. The sheet's
 * header and its rows are built separately, yet both walk the parent box's contents and skip the
 * same item types, which keeps cells under their titles. The content tab order set by chooseTabs
 * is what pageTabIndexAfterOpen counts on.
 */
#include "box/check/check_rules.h"

#include "box/answer/box_input_rules.h"
#include "domain/relation_texts.h"

#include "domain/display_names.h"
#include "foundation/checked_number.h"
#include "foundation/date_time.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tixo::box::box_check {

namespace {

const QString kDone = QStringLiteral("DONE");
const QString kUnread = QStringLiteral("UNREAD");
const QString kWorking = QStringLiteral("WORKING");

// A JSON null comes out as the word "null", while an array or object comes out as an empty string,
// so callers cannot tell those last two from an empty text.
QString jsonTextOf(const tixo::Json& value) {
  if (value.is_null()) return QStringLiteral("null");
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  // Integers are tested before the general number case, which would match them too: as a double,
  // 1234567 would print as 1.23457e+06.
  if (value.is_number_integer()) return QString::number(value.get<std::int64_t>());
  if (value.is_number()) return QString::number(value.get<double>());
  return QString();
}

// Gives an empty string when the value is no object or lacks the key; the check comes first
// because at() throws on a missing key.
QString stringMember(const tixo::Json& map, const char* key) {
  if (!map.is_object() || !map.contains(key)) return QString();
  return jsonTextOf(map.at(key));
}

// Pages count from 1, and 1 is also the fallback for a missing, fractional or unreadable index.
// The index may be stored as a number or as text, so 3 and "3" both give 3, while "abc" gives 1.
int pageIndexOf(const tixo::Json& item) {
  if (!item.is_object() || !item.contains("pageindex")) return 1;
  const tixo::Json& p = item.at("pageindex");
  // Beyond int it names no page the sheet can show: the column keeps its
  // place under the bare name.
  if (p.is_number_integer()) return tixo::checkedInt(p).value_or(1);
  if (p.is_string()) {
    bool ok = false;
    const int n = QString::fromStdString(p.get<std::string>()).toInt(&ok);
    return ok ? n : 1;
  }
  return 1;
}

}  // namespace

// Shared by dataSheetColumns and dataSheetRow. Both must skip the same types, or the cells would
// shift away from their titles.
bool hasNoDataColumn(const QString& itemType) {
  return itemType == QLatin1String("approval") || itemType == QLatin1String("signature") ||
         itemType == QLatin1String("radio");
}

// The grounds are alternatives: the first that holds grants access, and the order does not change
// the result.
bool mayViewResponse(const AccessFacts& f) {
  if (f.responderIsMe || f.isMyBox) return true;
  // Family ties open an answer unless the box belongs to a teacher; then one of the other grounds
  // is needed.
  if (f.responderIsFamily && !f.ownerIsTeacher) return true;
  if (f.iAmTeacher && !f.responderIsTeacher) return true;
  if (f.isMyApprovalTurn || f.isForwardTarget || f.isApprovalViewer) return true;
  // A teacher gets this far only when the responder is a teacher too, since the rule above has let
  // the rest through. The substring test covers RCV_FORM_BOXMESSAGE as well.
  return f.boxType.contains(QLatin1String("FORM_BOXMESSAGE")) && f.iAmTeacher;
}

bool isFormBoxType(const QString& type) {
  return type == QLatin1String("FORM_BOXMESSAGE") || type == QLatin1String("RCV_FORM_BOXMESSAGE");
}

// A form box returns early with the page tab alone, and its tree tab appears only if an approval
// sequence exists. For other boxes the offered tree tabs are filtered in their given order, then
// the content tabs follow from the viewer's role.
TabChoice chooseTabs(const BoxMain& box, const User& viewer, const QStringList& offeredTreeTabs,
                     bool allowResponseList, bool hasPublicRoom, bool hasPersonalRoom, bool hasUsers) {
  TabChoice c;
  c.isFormBox = isFormBoxType(box.type);
  if (c.isFormBox) {
    if (box.hasApproval && !box.approvalSequence.isEmpty())
      c.treeTabs = {getLocalizedLabel(QStringLiteral("결재 대상 선택"))};
    c.contentTabs = {ContentTab::Page};
    return c;
  }
  const QString publicLabel = getLocalizedLabel(QStringLiteral("public_chatlist"));
  const QString personalLabel = getLocalizedLabel(QStringLiteral("personal_chatlist"));
  const QString friendLabel = getLocalizedLabel(QStringLiteral("friend"));
  // Tabs are recognised by their localized text, so the offered names must come from the same
  // labels. A name matching none of the three is kept.
  for (const QString& label : offeredTreeTabs) {
    if (label == publicLabel && !hasPublicRoom) continue;
    if (label == personalLabel && !hasPersonalRoom) continue;
    if (label == friendLabel && !hasUsers) continue;
    c.treeTabs << label;
  }
  const bool isOwner = box.userCode == viewer.userCode;
  // Tested before ownership, so even the owner of a box without contents gets just the page tab.
  if (box.contents.isEmpty()) {
    c.contentTabs = {ContentTab::Page};
  } else if (isOwner) {
    c.contentTabs = {ContentTab::ResponseList, ContentTab::DataSheet, ContentTab::Page};
  } else if (viewer.userType == QLatin1String("1") ||
             (viewer.userType == QLatin1String("2") && allowResponseList)) {
    c.contentTabs = {ContentTab::ResponseList, ContentTab::Page};
  }
  // Anyone else gets none here; the page view gives them the page tab alone.
  return c;
}

// Finds the page tab by its place at the end of chooseTabs' list: index 2 of three tabs, index 1
// of two, and 0 when it stands alone.
int pageTabIndexAfterOpen(bool isFormBox, int tabCount) {
  if (tabCount <= 1) return 0;
  if (isFormBox) return 0;
  return tabCount >= 3 ? 2 : 1;
}

// Fits the page inside the area with its proportions kept and centres it along the axis with room
// to spare. An 800 x 1000 page in a 1000 x 1000 area has ratio 0.8 against 1.0, so it becomes 800
// x 1000 at offset (100, 0) with scaleratio 800 / 1280 = 0.625.
std::optional<PageFit> fitPage(double areaWidth, double areaHeight, double pageWidth, double pageHeight) {
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes; this
  // also guards the divisions below.
  if (!(areaWidth > 0) || !(areaHeight > 0) || !(pageWidth > 0) || !(pageHeight > 0)) return std::nullopt;
  PageFit f;
  f.pdfRatio = pageWidth / pageHeight;
  f.viewRatio = areaWidth / areaHeight;
  if (f.viewRatio <= f.pdfRatio) {
    f.pageWidth = areaWidth;
    f.pageHeight = areaWidth / f.pdfRatio;
    f.offset = QPointF(0, (areaHeight - f.pageHeight) / 2);
  } else {
    f.pageWidth = areaHeight * f.pdfRatio;
    f.pageHeight = areaHeight;
    f.offset = QPointF((areaWidth - f.pageWidth) / 2, 0);
  }
  f.scaleratio = f.pageWidth / 1280.0;
  return f;
}

// Page numbers start at 1 and wrap: after page 3 of 3 comes page 1. With no pages the answer is
// still 1.
int nextPage(int current, int count) {
  if (count <= 0) return 1;
  return current >= count ? 1 : current + 1;
}

int previousPage(int current, int count) {
  if (count <= 0) return 1;
  return current <= 1 ? count : current - 1;
}

// Values of 1 or less, and NaN, get no bar. Small shares are raised to a height of 32 so the bar
// stays visible: 20 would give 28 and becomes 32, while 50 gives 70.
std::optional<double> barHeight(double value) {
  if (std::isnan(value) || !(value > 1)) return std::nullopt;
  return std::max(1.4 * value, 32.0);
}

QList<ChartData> statusChartFeed(const BoxMain& box) {
  // The receivers' answers, counted as the cards and the bubble count them.
  const BoxMain::AnswerCounts counted = box.answerCounts();
  const int total = counted.total;
  const int done = counted.done;
  const int writing = counted.working;
  const int unread = counted.unread;
  // With no receivers there is no share to compute; NaN makes barHeight return no bar, while the
  // count of the entry is still passed on.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Multiplying by 100.0 first keeps the division in floating point: 3 of 8 gives 37.5.
  auto share = [&](int n) { return total > 0 ? n * 100.0 / total : nan; };
  return {
      ChartData{getLocalizedLabel(QStringLiteral("all")), total > 0 ? 100.0 : nan, total, QColor(0x1E88E5)},
      ChartData{getLocalizedLabel(QStringLiteral("response")), share(done), done, QColor(0x9CCC65)},
      ChartData{getLocalizedLabel(QStringLiteral("writing")), share(writing), writing, QColor(0x26A69A)},
      ChartData{getLocalizedLabel(QStringLiteral("not_received")), share(unread), unread, QColor(0xE53935)},
  };
}

QList<BoxUserResponsePtr> submittedResponses(const BoxMain& box) {
  QList<BoxUserResponsePtr> out;
  for (const BoxUserResponsePtr& r : box.responseList)
    if (r && r->status == kDone) out << r;
  return out;
}

QString overviewTitle(const QString& responderName, const BoxMainPtr& parent) {
  return QStringLiteral("[") + responderName + QStringLiteral("] ") + (parent ? parent->title : QString());
}

// An entry without a value counts as "null", so positions stay in step with the answer's entries.
// Up to five values are written out in full; longer answers are shortened in the middle.
QString responseSearchText(const BoxUserResponse& response) {
  QStringList values;
  for (const tixo::Json& entry : response.response)
    values << (entry.is_object() && entry.contains("value") ? jsonTextOf(entry.at("value"))
                                                            : QStringLiteral("null"));
  if (values.size() <= 5)
    return QStringLiteral("(") + values.join(QStringLiteral(", ")) + QStringLiteral(")");
  // Front values while the text stays short (at least three), "...", and the
  // last two.
  QStringList front;
  int length = 0;
  const qsizetype tailFrom = values.size() - 2;
  // Each value adds its length plus 2 for the separator. With ten values of 30 characters the
  // first three are taken regardless, the fourth would reach 128 and stops the loop, giving three
  // values, "..." and the last two. Ten single digits reach just 24, so nothing is left out.
  for (qsizetype i = 0; i < tailFrom; ++i) {
    const int next = length + int(values[i].size()) + 2;
    if (front.size() >= 3 && next >= 80) break;
    front << values[i];
    length = next;
  }
  QStringList parts = front;
  if (front.size() < tailFrom) parts << QStringLiteral("...");
  parts << values[tailFrom] << values[tailFrom + 1];
  return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The header comes from the parent box of the first response, so the list should hold answers to
// one box. An empty list, a null first entry or a missing parent leaves the author column alone.
QStringList dataSheetColumns(const QList<BoxUserResponsePtr>& responses) {
  QStringList titles{getLocalizedLabel(QStringLiteral("author"))};
  if (responses.isEmpty() || !responses.first()) return titles;
  const BoxMainPtr parent = responses.first()->getParent();
  if (!parent) return titles;
  for (const tixo::Json& item : parent->contents) {
    if (hasNoDataColumn(stringMember(item, "type"))) continue;
    QString name = stringMember(item, "name");
    const int page = pageIndexOf(item);
    // Items beyond page 1 carry their page in the title: "name" on page 2 becomes "name.p2".
    if (page > 1) name += QStringLiteral(".p") + QString::number(page);
    titles << name;
  }
  return titles;
}

QString dataSheetCell(const QString& itemType, const tixo::Json* entry) {
  if (!entry || !entry->is_object() || !entry->contains("value")) return QString();
  const tixo::Json& v = entry->at("value");
  // Handled before the item type is looked at, so a ticked value shows its mark in whatever column
  // it stands. False looks the same as no answer.
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("✓") : QString();
  if (itemType == QLatin1String("date")) {
    if (!v.is_string()) return QString();
    const std::optional<tixo::DateTime> d =
        tixo::DateTime::tryParse(QString::fromStdString(v.get<std::string>()));
    if (!d) return QString();
    return box_input::localDayText(*d);
  }
  if (v.is_null()) return QString();
  const QString text = jsonTextOf(v);
  // "null" is how an emptied answer is stored; "..." is an unanswered list.
  if (text == QLatin1String("null")) return QString();
  if (itemType == QLatin1String("list") && text == QLatin1String("...")) return QString();
  return text;
}

QStringList dataSheetRow(const BoxUserResponse& response, const QString& responderName) {
  QStringList cells{responderName};
  BoxUserResponse& r = const_cast<BoxUserResponse&>(response);
  const BoxMainPtr parent = r.getParent();
  if (!parent) return cells;
  // The index runs over the skipped items too, because answers are stored by item position. With
  // contents text, radio, date, the date cell reads entry 2 although it is the second answer cell
  // in the row.
  for (qsizetype i = 0; i < parent->contents.size(); ++i) {
    const QString type = stringMember(parent->contents[i], "type");
    if (hasNoDataColumn(type)) continue;
    // The entry at the item's position; a shorter answer gives empty cells.
    const tixo::Json* entry = i < response.response.size() ? &response.response[i] : nullptr;
    cells << dataSheetCell(type, entry);
  }
  return cells;
}

MemberLines memberLines(User& user) {
  MemberLines m;
  const QString gradeLine =
      user.userGrade + QLatin1Char('-') + user.userClass + QLatin1Char('-') + user.userNumber;
  if (user.userType == QLatin1String("1")) {
    m.title = user.userName;
    m.subtitle = user.userDept;
  } else if (user.userType == QLatin1String("2")) {
    m.title = user.userName;
    m.subtitle = gradeLine;
  } else if (user.userType == QLatin1String("3")) {
    m.title = user.userName;
    QStringList students, staff;
    for (const UserPtr& related : user.userRelations()) {
      if (!related) continue;
      if (related->userType == QLatin1String("2")) students << getUserNameFromInfomation(related);
      if (related->userType == QLatin1String("1")) staff << getUserNameFromInfomation(related);
    }
    if (!students.isEmpty()) m.subtitle = domain::relation_texts::guardianOf(students.join(QLatin1Char(',')));
    // Runs after the student line on purpose of order: a member related to both students and staff
    // ends up with the staff line.
    if (!staff.isEmpty()) m.subtitle = domain::relation_texts::familyOf(staff.join(QLatin1Char(',')));
  } else {
    m.title = user.userName + getLocalizedLabel(QStringLiteral("other_member_suffix"));
    m.subtitle = gradeLine;
  }
  return m;
}

// The head count is added from three receiving members on; smaller rooms show the bare name.
QString roomTitle(const QString& displayName, int receivingMembers) {
  if (receivingMembers < 3) return displayName;
  return displayName + QStringLiteral(" (") +
         getCountedLabel(QStringLiteral("people_count"), receivingMembers) + QStringLiteral(")");
}

// Three outcomes: no value for DONE, true for UNREAD, and false for whatever else the status
// holds.
std::optional<bool> statusRing(const QString& status) {
  if (status == kDone) return std::nullopt;
  return status == kUnread;
}

QList<BoxUserResponsePtr> responsesOfMember(const BoxMain& box, const User& member) {
  QList<BoxUserResponsePtr> out;
  // Both codes must match, so answers the same user gave under another group are left out. One
  // member may have several.
  for (const BoxUserResponsePtr& r : box.responseList)
    if (r && r->userCode == member.userCode && r->groupCode == member.groupCode) out << r;
  return out;
}

ApprovalBadge approvalBadge(const std::optional<QString>& status, bool isOwner, bool isMyApprovalTurn,
                            const QString& currentApproverName) {
  ApprovalBadge b;
  QColor ground(0xFC, 0xFC, 0xFE);
  ground.setAlphaF(0.5);
  b.buttonColor = ground;
  b.textColor = Qt::black;
  const QString s = status.value_or(QString());
  if (s == QLatin1String("WORKING")) {
    b.text =
        currentApproverName + QLatin1Char(' ') + getLocalizedLabel(QStringLiteral("approval_in_progress"));
  } else if (s == QLatin1String("DONE") || s == QLatin1String("APPROVED")) {
    b.text = isOwner ? getLocalizedLabel(QStringLiteral("approved_message")) + QLatin1Char(' ')
                     : getLocalizedLabel(QStringLiteral("approval_done"));
    QColor red(0xFF, 0, 0);
    red.setAlphaF(0.7);
    b.buttonColor = red;
    b.textColor = QColor(0xFC, 0xFC, 0xFE);
  } else if (s == QLatin1String("REJECTED")) {
    b.text = isOwner ? getLocalizedLabel(QStringLiteral("rejected_message")) : QStringLiteral("반려 완료");
  }
  const bool ended =
      s == QLatin1String("APPROVED") || s == QLatin1String("DONE") || s == QLatin1String("REJECT");
  b.bottom = !isOwner && isMyApprovalTurn && (!status || !ended) ? 60 : 5;
  return b;
}

// The wide gap needs a frame wider than 1070. On desktop that suffices; elsewhere the tree panel
// must be shown outside the status view, so a 1200 wide status view there still gets 16.
int menuLeadingGap(double frameWidth, bool isDesktop, bool showTreePanel, bool isStatusView) {
  if (frameWidth > 1070 && (isDesktop || (showTreePanel && !isStatusView))) return 331;
  return 16;
}

// A current index that is still in range is kept even if its sketch lies on another page.
// Otherwise the first sketch of the page is chosen, or -1 if there is none.
int chooseSketchIndex(int current, const QList<tixo::Json>& sketches, int pageNumber) {
  if (current >= 0 && current < sketches.size()) return current;
  const QString page = QString::number(pageNumber);
  for (qsizetype i = 0; i < sketches.size(); ++i) {
    const tixo::Json& s = sketches[i];
    if (!s.is_object() || !s.contains("sketch_information")) continue;
    // Compared as text, so a pageindex stored as 2 or as "2" matches page 2; a missing one reads
    // as empty and matches no page.
    if (stringMember(s.at("sketch_information"), "pageindex") == page) return int(i);
  }
  return -1;
}

QString sketchAddress(const QString& host, int port, const QString& viewerCode, const QString& fileName) {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  url.setPort(port);
  url.setPath(QStringLiteral("/getimage"));
  QUrlQuery q;
  // Encoded before it enters the query, since QUrlQuery leaves a raw "+" as it is and keeps
  // existing percent sequences: "a&b" travels as "a%26b" and stays one value.
  q.addQueryItem(QStringLiteral("usercode"), QString::fromUtf8(QUrl::toPercentEncoding(viewerCode)));
  q.addQueryItem(QStringLiteral("type"), QStringLiteral("box"));
  q.addQueryItem(QStringLiteral("code"), QString::fromUtf8(QUrl::toPercentEncoding(fileName)));
  url.setQuery(q);
  return url.toString(QUrl::FullyEncoded);
}

}  // namespace tixo::box::box_check
