/*
 * Builds the panels that show who received a box and what was answered: a bar chart, receiver
 * trees by room and by person, a list of submitted responses and a table of their contents. The
 * tree and table panels read the box in their constructors, so responses arriving later do not add
 * rows by themselves. The trees convert the box's data into RTreeNode lists and hand them to a
 * TixoRTreeView. Selections come back through outputSelectedNodes into ADMIN_CENTRAL_PROVIDER,
 * while taps on a member or response reach the callback given by the creator. A box with nothing
 * submitted gets a faint placeholder in place of the list or the table.
 */
#include "box/check/check_panels.h"

#include "box/lists/tixo_rtree_view.h"
#include "domain/display_names.h"
#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "models/model_room_sort.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "state/admin_central_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/veko_buttons.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tixo::box::box_check {

// Draws the SVG at device resolution and then tags the pixmap with the ratio, so it keeps its
// logical size: size 24 at ratio 1.5 is rendered at 36 pixels and still painted as 24. An icon
// that cannot be read gives a null pixmap.
QPixmap checkIcon(const QString& name, const QColor& color, int size) {
  // qGuiApp is usable only when the running application is a QGuiApplication; under a plain core
  // application, or none, the cast gives null and the ratio stays 1.0.
  const qreal dpr =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
  const int px = int(std::ceil(size * dpr));
  QImageReader reader(QStringLiteral(":/box_check/icons/") + name + QStringLiteral(".svg"), "svg");
  reader.setScaledSize(QSize(px, px));
  QImage image = reader.read();
  if (image.isNull()) return {};
  // The tint below works on the alpha channel, so the image must be in a format that has one.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    // The inner scope ends the painter before the image is turned into a pixmap.
    QPainter p(&image);
    // SourceIn keeps the shape's alpha and replaces its colour. A translucent colour multiplies
    // in, so an opaque pixel tinted at alpha 0.05 ends at 0.05.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

namespace {

// The faint picture with its text at the bottom-right corner.
class EmptyBoxScreen : public QWidget {
 public:
  EmptyBoxScreen(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    // A plain QWidget does not paint its palette's Window colour unless auto fill is on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFC, 0xFC, 0xFE));
    setPalette(pal);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The side is the geometric mean of width and height: 400 by 900 gives 600. The picture then
    // starts at x = 400 + 150 - 600 = -50 and y = 900 + 150 - 600 = 450, so a quarter of it hangs
    // over the right and bottom edges and is clipped.
    const int s = int(std::sqrt(double(width()) * height()));
    QColor faint(0x50, 0x50, 0x50);
    faint.setAlphaF(0.05);
    const QPixmap picture = checkIcon(QStringLiteral("box_message_icon"), faint, s);
    p.drawPixmap(QRect(width() + s / 4 - s, height() + s / 4 - s, s, s), picture);
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawText(rect().adjusted(5, 5, -5, -5), Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap, text_);
  }

 private:
  QString text_;
};

// Without a current group, the signed-in user's own group code stands in.
QString groupCodeOfCurrent() {
  const GroupMainPtr g = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  return g ? g->groupCode : models::model_hooks::loggedInUser()->groupCode;
}

// The user must not be null, which both buildNodes methods check before calling. The search text
// is filled only while there is a current group, because it is generated from the group and the
// user together.
RTreeNodePtr memberNode(const UserPtr& user, const QString& status) {
  auto node = std::make_shared<RTreeNode>();
  node->data = user;
  const MemberLines lines = memberLines(*user);
  node->title = lines.title;
  node->subtitle = lines.subtitle;
  const GroupMainPtr g = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  if (g) node->searchText = VEKO_INTERFACE_PROVIDER::genSearchingTable(*g, *user);
  if (!user->userImageThumb.isEmpty()) node->thumbImage = user->userImageThumb;
  node->isUnread = statusRing(status);
  return node;
}

// Room rows carry a room in their data, not a user, so tapping one falls out here without opening
// anything.
void openMemberResponses(const BoxMainPtr& box, const RTreeData& data, const OpenResponsesFn& open) {
  const UserPtr* user = std::get_if<UserPtr>(&data);
  if (!user || !*user || !box || !open) return;
  open(responsesOfMember(*box, **user));
}

// Both tap handlers are set on every platform. On the desktop a single tap only logs and a double
// tap opens, so a row can be clicked there without leaving the screen.
TixoRTreeView::Options readOnlyTreeOptions(std::function<void(const RTreeData&)> doubleTap) {
  TixoRTreeView::Options o;
  o.isCheckableView = false;
  o.isGridType = true;
  o.onInputDoubleTap = doubleTap;
  if (tixo::platform::isDesktop())
    o.onInputTab = [](const RTreeData&) {
      tixoDebugPrint(QStringLiteral("BoxReceiversTreeView.onTabItem() "));
    };
  else
    o.onInputTab = doubleTap;  // one tap opens off the desktop
  return o;
}

}  // namespace

QWidget* emptyBoxScreen(const QString& text, QWidget* parent) { return new EmptyBoxScreen(text, parent); }

}  // namespace tixo::box::box_check

using namespace tixo::box::box_check;

// --- CustomBarChart ---

CustomBarChart::CustomBarChart(QList<ChartData> data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)) {
  setMinimumHeight(200);
}

// Splits the width into equal slots, one per entry, and centres bar and label in each: 300 pixels
// with three entries gives slots of 100 and centres at 50, 150 and 250. An entry for which
// barHeight gives no height still gets its label.
void CustomBarChart::paintEvent(QPaintEvent*) {
  if (data_.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont labelFont = font();
  labelFont.setPixelSize(14);
  const QFontMetrics lm(labelFont);
  const int labelLine = lm.height();
  const double slot = double(width()) / data_.size();
  // With height 200 and a label line of 17, the base is 200 - 8 - 17 - 8 = 167. The label starts
  // at 175 and ends at 192, leaving 8 pixels below it.
  const double base = height() - 8 - labelLine - 8;  // the bars stand on the labels' gap
  for (qsizetype i = 0; i < data_.size(); ++i) {
    const ChartData& d = data_[i];
    const double cx = slot * (i + 0.5);
    if (const std::optional<double> h = barHeight(d.value)) {
      // y grows downward, so the bar's top is the base minus its height and all bars share the
      // same foot.
      const QRectF bar(cx - 16, base - *h, 32, *h);
      // The shadow, then the white rim outside the edge, then the fill.
      QColor shadow(0xBA, 0xBA, 0xBA);
      shadow.setAlphaF(0.6);
      p.setPen(Qt::NoPen);
      p.setBrush(shadow);
      // The rim painted next covers 3 pixels on every side, so of this shadow only about 1.5
      // pixels remain visible at the right and 4 below. Painting in another order would hide the
      // fill or put the shadow on top.
      p.drawRoundedRect(bar.adjusted(0.5, 5, 4.5, 7), 20, 20);
      p.setBrush(Qt::white);
      p.drawRoundedRect(bar.adjusted(-3, -3, 3, 3), 20, 20);
      p.setBrush(d.color);
      // The radii are capped at half of each side: the 32-pixel width gives 16 across, and a bar
      // 10 high gets 5 down, so low bars become flat ovals.
      p.drawRoundedRect(bar, std::min(20.0, bar.width() / 2), std::min(20.0, bar.height() / 2));
      // The count, shrunk until it fits the bar.
      const QString count = QString::number(d.count);
      QFont cf = font();
      // 26 of the bar's 32 pixels are allowed, which leaves 3 on each side. Shrinking stops at 6
      // pixels even when a very long number is still wider than that.
      int size = 14;
      cf.setPixelSize(size);
      while (size > 6 && QFontMetrics(cf).horizontalAdvance(count) > 26) cf.setPixelSize(--size);
      p.setFont(cf);
      p.setPen(Qt::white);
      p.drawText(bar, Qt::AlignCenter, count);
    }
    p.setFont(labelFont);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawText(QRectF(slot * i, base + 8, slot, labelLine), Qt::AlignHCenter | Qt::AlignTop, d.label);
  }
}

// --- receiver rooms ---

BoxReceiversChatroomTreeView::BoxReceiversChatroomTreeView(VEKOROOMTYPE roomType, BoxMainPtr boxMain, bool,
                                                           OpenResponsesFn onOpenResponses, QWidget* parent)
    : QWidget(parent),
      roomType_(roomType),
      boxMain_(std::move(boxMain)),
      onOpenResponses_(std::move(onOpenResponses)) {
  tixoDebugPrint(QStringLiteral("BoxReceiversChatroomTreeView() 초기화"));
  // Other room types leave hintText as it was.
  if (roomType_ == VEKOROOMTYPE::public_ || roomType_ == VEKOROOMTYPE::personal)
    hintText = getLocalizedLabel(QStringLiteral("방 제목, 이름, 속성"));
  else if (roomType_ == VEKOROOMTYPE::roomAll)
    hintText = getLocalizedLabel(QStringLiteral("방 제목, 이름, 속성 '우리의 방'"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // buildNodes runs while the arguments are being evaluated, so it depends on roomType_ and
  // boxMain_, both already set by the initializer list. The callbacks may capture this because the
  // tree is this widget's child and is destroyed with it.
  tree_ = new TixoRTreeView([this](const QList<RTreeNodePtr>& n) { outputSelectedNodes(n); }, hintText,
                            buildNodes(), RTreeViewType::chatroommembers,
                            readOnlyTreeOptions([this](const RTreeData& d) { onDoubleTabItem(d); }), this);
  layout->addWidget(tree_);
}

// Walks the current group's chats and keeps those whose room is among the box's receivers, so the
// tree follows the order of the chats. A receiver room without a chat in that group gets no node.
// The loop also changes the room objects it visits: it writes their display name and sorts their
// members, which anything sharing those objects will see.
QList<RTreeNodePtr> BoxReceiversChatroomTreeView::buildNodes() {
  QList<RTreeNodePtr> nodes;
  if (!boxMain_ || roomType_ == VEKOROOMTYPE::undefined) return nodes;
  // Receiver rooms may be given as codes, as room objects or as both; the set merges them, so a
  // room named twice counts once.
  QSet<QString> receiverRooms;
  for (const QString& code : boxMain_->receivers.roomCodeList) receiverRooms.insert(code);
  for (const RoomMainPtr& room : boxMain_->receivers.roomList)
    if (room) receiverRooms.insert(room->roomCode);
  if (receiverRooms.isEmpty()) return nodes;
  const QSet<QString> receiverUsers(boxMain_->receivers.userCodeList.begin(),
                                    boxMain_->receivers.userCodeList.end());
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  if (!group) return nodes;
  const QList<VekoChatDataPtr> chats = VEKO_INTERFACE_INSTANCE().getChatDataByGroupInfo(*group);
  for (const VekoChatDataPtr& chat : chats) {
    const RoomMainPtr room = chat ? chat->getRoomInfo() : RoomMainPtr();
    if (!room || !receiverRooms.contains(room->roomCode)) continue;
    // Codes are compared as text. The public tree keeps only "1" and the personal tree only "2",
    // while roomAll lets both through, as well as rooms with any other code.
    const bool isPublic = room->roomType == QLatin1String("1");
    const bool isPersonal = room->roomType == QLatin1String("2");
    if (roomType_ == VEKOROOMTYPE::public_ && !isPublic) continue;
    if (roomType_ == VEKOROOMTYPE::personal && !isPersonal) continue;
    const tixo::domain::get_roomtitle_helper::RoomTitle t =
        tixo::domain::get_roomtitle_helper::getAndsetRoomTitle(*room);
    // The override must come after the computed title so that it wins: a personal room titled "A,
    // B" with the override "Plans" shows "Plans". An override made of blanks is ignored, and rooms
    // of other types keep the name they had.
    if (isPublic || isPersonal) room->displayRoomName = t.titleName;
    if (isPersonal && !room->overrideRoomName.trimmed().isEmpty())
      room->displayRoomName = room->overrideRoomName;
    // The children below are added in member order, so the sort has to come first.
    room->memberSort();
    auto node = std::make_shared<RTreeNode>();
    node->data = room;
    node->isParent = true;
    node->isExpanded = true;
    for (const UserPtr& m : std::as_const(room->members))
      if (m && receiverUsers.contains(m->userCode))
        node->children << memberNode(m, boxMain_->getStatusByUser(m->userCode));
    // The number is that of the receivers listed under the room, not of its members: a room of ten
    // with three receivers passes 3. A room where no member matches stays in the tree with 0.
    node->title = roomTitle(room->displayRoomName, int(node->children.size()));
    node->searchText = room->displayRoomName;
    // An image set for the room goes before the one derived with the title; when both are empty
    // the node's thumbnail is left unset.
    const QString thumb = room->overrideRoomImage.isEmpty() ? t.thumbImage : room->overrideRoomImage;
    if (!thumb.isEmpty()) node->thumbImage = thumb;
    nodes << node;
  }
  return nodes;
}

void BoxReceiversChatroomTreeView::onDoubleTabItem(const RTreeData& data) {
  tixoDebugPrint(QStringLiteral("BoxReceiversChatroomTreeView.onDoubleTabItem()"));
  openMemberResponses(boxMain_, data, onOpenResponses_);
}

// Publishes one JSON entry per node, with its checked children as group and user code joined by an
// underscore, such as "G1_u7". The assignment replaces the whole shared list, so an empty
// selection clears it. The person tree writes to the same list, and whichever reported last is
// what readers find.
void BoxReceiversChatroomTreeView::outputSelectedNodes(const QList<RTreeNodePtr>& nodes) {
  selectedNodes = nodes;
  QList<tixo::Json> out;
  const QString group = groupCodeOfCurrent();
  for (const RTreeNodePtr& n : nodes) {
    tixo::Json users = tixo::Json::array();
    for (const RTreeNodePtr& c : n->children)
      if (c->isChecked && c->user())
        users.push_back((c->user()->groupCode + u'_' + c->user()->userCode).toStdString());
    out << tixo::Json{{"groupcode", group.toStdString()},
                      {"roomcode", n->room() ? tixo::Json(n->room()->roomCode.toStdString()) : tixo::Json()},
                      {"checked", n->isChecked},
                      {"userlist", users}};
  }
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes = out;
}

// --- receiver persons ---

BoxReceiversPersonTreeView::BoxReceiversPersonTreeView(BoxMainPtr boxMain, bool,
                                                       OpenResponsesFn onOpenResponses, QWidget* parent)
    : QWidget(parent), boxMain_(std::move(boxMain)), onOpenResponses_(std::move(onOpenResponses)) {
  hintText = getLocalizedLabel(QStringLiteral("search_user_hint"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const User me = *tixo::models::model_hooks::loggedInUser();
  if (!boxMain_ || VEKO_INTERFACE_INSTANCE().getUserGroup(me.groupCode).isEmpty()) return;  // an empty box
  tree_ = new TixoRTreeView([this](const QList<RTreeNodePtr>& n) { outputSelectedNodes(n); }, hintText,
                            buildNodes(), RTreeViewType::members,
                            readOnlyTreeOptions([this](const RTreeData& d) { onDoubleTabItem(d); }), this);
  layout->addWidget(tree_);
}

// Pairs each target user with the status of their response, then sorts the pairs so that each
// status stays with its user. A user without a response counts as "UNREAD".
QList<RTreeNodePtr> BoxReceiversPersonTreeView::buildNodes() {
  QList<RTreeNodePtr> nodes;
  if (!boxMain_) return nodes;
  struct Entry {
    UserPtr user;
    QString status;
  };
  QList<Entry> entries;
  for (const UserPtr& u : boxMain_->receivers.getTargetUserList()) {
    if (!u) continue;
    Entry e{u, QStringLiteral("UNREAD")};
    // The first response with a matching user code decides; later ones for the same user are not
    // looked at.
    for (const BoxUserResponsePtr& r : boxMain_->responseList) {
      if (r && r->userCode == u->userCode) {
        e.status = r->status;
        break;
      }
    }
    entries << e;
  }
  // The accessor dereferences the user, which relies on null users having been skipped above.
  entries = tixo::models::model_room::sortListByUser(entries,
                                                     [](const Entry& e) -> const User& { return *e.user; });
  for (const Entry& e : std::as_const(entries)) nodes << memberNode(e.user, e.status);
  return nodes;
}

void BoxReceiversPersonTreeView::onDoubleTabItem(const RTreeData& data) {
  tixoDebugPrint(QStringLiteral("BoxReceiversPersonTreeView.onDoubleTabItem() "));
  openMemberResponses(boxMain_, data, onOpenResponses_);
}

// Unlike the room tree, this takes every node it is handed that has a user, whether or not
// isChecked is set. The result is a single entry with a null roomcode, since persons are listed
// here outside any room.
void BoxReceiversPersonTreeView::outputSelectedNodes(const QList<RTreeNodePtr>& nodes) {
  selectedNodes = nodes;
  tixo::Json users = tixo::Json::array();
  for (const RTreeNodePtr& n : nodes)
    if (n->user()) users.push_back((n->user()->groupCode + u'_' + n->user()->userCode).toStdString());
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes = {
      tixo::Json{{"groupcode", groupCodeOfCurrent().toStdString()},
                 {"roomcode", nullptr},
                 {"checked", false},
                 {"userlist", users}}};
}

// --- response overview ---

BoxResponseOverView::BoxResponseOverView(BoxMainPtr boxMain, OpenResponsesFn onOpen, QWidget* parent)
    : QWidget(parent), boxMain_(std::move(boxMain)), onOpen_(std::move(onOpen)) {
  hintText = getLocalizedLabel(QStringLiteral("제목 작성자 내용"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A null box gives an empty list and so ends at the placeholder, like a box without submitted
  // responses. On that path no tree is created.
  const QList<BoxUserResponsePtr> submitted =
      boxMain_ ? submittedResponses(*boxMain_) : QList<BoxUserResponsePtr>{};
  nodes_ = convertTixoRTreeNodes(submitted);
  if (nodes_.isEmpty()) {
    layout->addWidget(emptyBoxScreen(
        getLocalizedLabel(QStringLiteral("박스메시지 응답 목록\n아직 제출된 응답이 없습니다.")), this));
    return;
  }
  TixoRTreeView::Options o;
  o.checkboxAlignment = RCheckerPosition::start;
  o.showViewTypeSwitch = false;
  o.useUnderlineType = 1;
  o.onInputTab = [](const RTreeData&) { tixoDebugPrint(QStringLiteral("BoxResponseTreeView.onTabItem() ")); };
  // The callback receives the node's data as a variant; anything other than a response is ignored.
  o.onInputDoubleTap = [this](const RTreeData& d) {
    tixoDebugPrint(QStringLiteral("BoxResponseTreeView.onDoubleTabItem() "));
    if (const BoxUserResponsePtr* r = std::get_if<BoxUserResponsePtr>(&d)) open(*r);
  };
  tree_ = new TixoRTreeView([this](const QList<RTreeNodePtr>& n) { outputSelectedNodes(n); }, hintText,
                            nodes_, RTreeViewType::boxresponse, o, this);
  layout->addWidget(tree_);
}

// Makes one checkable row per response, with an open button at its end. The button is always
// shown, but is grey and without an action when the signed-in user does not meet the condition
// below.
QList<RTreeNodePtr> BoxResponseOverView::convertTixoRTreeNodes(const QList<BoxUserResponsePtr>& responses) {
  QList<RTreeNodePtr> out;
  const User me = *tixo::models::model_hooks::loggedInUser();
  const bool iOwn = boxMain_ && boxMain_->userCode == me.userCode;
  for (const BoxUserResponsePtr& r : responses) {
    const UserPtr responder = tixo::models::model_hooks::pickUserFromPool(r->groupCode, r->userCode);
    // A response that has no parent of its own is titled after the box this panel was given.
    const BoxMainPtr parent = r->getParent() ? r->getParent() : boxMain_;
    const QString name = getUserNameFromInfomation(responder);
    auto node = std::make_shared<RTreeNode>();
    node->data = r;
    node->title = overviewTitle(name, parent);
    node->searchText = responseSearchText(*r);
    node->isCheckable = true;
    const QString time = getLocalTimeFormatString(r->modifyDate.toUtc().toStoredString());
    node->subtitle = getLocalizedLabel(QStringLiteral("author")) + QStringLiteral(": ") + name +
                     QStringLiteral("  ·  ") + time;
    // The button works for the box's owner, for the response's own author, and for a user of type
    // "1" when the responder is not of that type. A type "1" user who neither owns the box nor
    // wrote the response therefore cannot use it on another type "1" user's response.
    const bool enabled = iOwn || r->userCode == me.userCode ||
                         (me.userType == QLatin1String("1") && responder->userType != QLatin1String("1"));
    // The tree calls the trailing function after this loop has ended, so the lambda holds its own
    // pointer to the response instead of relying on the loop's reference.
    BoxUserResponsePtr keep = r;
    node->trailing = [this, keep, enabled](QWidget* host) -> QWidget* {
      CustomButtonOptions bo;
      bo.buttonColor = Qt::transparent;
      bo.textColor = enabled ? QColor(Qt::black) : QColor(0xBA, 0xBA, 0xBA);
      if (enabled) bo.function = [this, keep] { open(keep); };
      return tixo::widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("open")), bo,
                                                             host);
    };
    out << node;
  }
  return out;
}

// The flag blocks re-entry while onOpen_ is still running, for example when the callback spins an
// event loop and a second tap arrives. Once the callback has returned, the same response can be
// opened again. The callback takes a list, so the single response is wrapped in one.
void BoxResponseOverView::open(const BoxUserResponsePtr& response) {
  if (isOpening || !onOpen_ || !response) return;
  isOpening = true;
  onOpen_({response});
  isOpening = false;
}

// Only checked nodes that hold a response are published, each as group, user and box code joined
// by underscores, such as "G1_u7_B3". The box code sits inside each key, and the entry's own
// boxcode stays null. As in the receiver trees, the assignment replaces the earlier selection.
void BoxResponseOverView::outputSelectedNodes(const QList<RTreeNodePtr>& nodes) {
  selectedNodes = nodes;
  tixo::Json list = tixo::Json::array();
  for (const RTreeNodePtr& n : nodes) {
    const BoxUserResponsePtr r = n->response();
    if (n->isChecked && r)
      list.push_back((r->groupCode + u'_' + r->userCode + u'_' + r->boxCode).toStdString());
  }
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionBoxResponseRTreeNodes = {
      tixo::Json{{"groupcode", groupCodeOfCurrent().toStdString()},
                 {"boxcode", nullptr},
                 {"checked", false},
                 {"responselist", list}}};
}

// --- data sheet ---

BoxResponseDataOverView::BoxResponseDataOverView(BoxMainPtr boxMain, QString hint, QWidget* parent)
    : QWidget(parent), boxMain_(std::move(boxMain)) {
  if (hint.isEmpty()) hint = getLocalizedLabel(QStringLiteral("search_input_hint"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->setSpacing(8);
  const QList<BoxUserResponsePtr> submitted =
      boxMain_ ? submittedResponses(*boxMain_) : QList<BoxUserResponsePtr>{};
  // This return also covers a null box, which is why boxMain_ can be dereferenced without a test
  // further down.
  if (submitted.isEmpty()) {
    // The margins were meant for the search field and table; the placeholder fills the panel to
    // its edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(emptyBoxScreen(
        getLocalizedLabel(QStringLiteral("박스메시지 데이터 시트\n아직 제출된 응답이 없습니다.")), this));
    return;
  }
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(hint);
  search_->setClearButtonEnabled(true);
  search_->setFixedHeight(36);
  search_->setStyleSheet(
      QStringLiteral("QLineEdit{border-radius:10px;background:#F0F0F2;padding:0 10px;border:none;}"));
  layout->addWidget(search_);
  // The columns come from the box's full response list, while the rows come from the submitted
  // ones alone, so a column may exist that no visible row fills.
  const QStringList columns = dataSheetColumns(boxMain_->responseList);
  table_ = new QTableWidget(int(submitted.size()), int(columns.size()), this);
  table_->setHorizontalHeaderLabels(columns);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(true);
  table_->setStyleSheet(
      QStringLiteral("QTableWidget{border:none;gridline-color:#E0E0E0;font-size:14px;}"
                     "QHeaderView::section{background:#F0F0F0;border:none;border-right:1px solid "
                     "#E0E0E0;border-bottom:1px solid #E0E0E0;padding:4px;}"));
  for (qsizetype row = 0; row < submitted.size(); ++row) {
    const BoxUserResponsePtr& r = submitted[row];
    const QStringList cells = dataSheetRow(
        *r,
        getUserNameFromInfomation(tixo::models::model_hooks::pickUserFromPool(r->groupCode, r->userCode)));
    // Cells are matched to columns by position, so dataSheetRow and dataSheetColumns must keep the
    // same order. The shorter of the two sets the limit: six cells against five columns fill five,
    // and columns beyond the cells stay without an item.
    for (qsizetype col = 0; col < cells.size() && col < columns.size(); ++col)
      table_->setItem(int(row), int(col), new QTableWidgetItem(cells[col]));
  }
  // The order matters: widths are fitted to the contents, then capped, and only then are row
  // heights computed, because wrapped text needs more lines in a narrower column.
  table_->resizeColumnsToContents();
  // A column that would need 900 pixels gets 512 on the desktop and 350 elsewhere, while one of
  // 120 keeps its width.
  const int maxBody = tixo::platform::isDesktop() ? 512 : 350;
  for (int c = 0; c < table_->columnCount(); ++c)
    table_->setColumnWidth(c, std::min(table_->columnWidth(c), maxBody));
  table_->resizeRowsToContents();
  // The rows do not follow the search text; typing only redraws.
  connect(search_, &QLineEdit::textChanged, table_->viewport(), qOverload<>(&QWidget::update));
  layout->addWidget(table_, 1);
}
