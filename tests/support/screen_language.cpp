/*
 * Gathers the texts a user can read on a rendered screen and picks out those in the wrong script:
 * Hangul on an English screen, Latin letters on a Korean one. readableTexts adds painted texts,
 * tool tips, column titles and list items to what shownTexts finds. heldDataTexts lists names,
 * titles and messages from the global providers, which may be in either script. otherScriptTexts
 * takes such lists of texts and data, strips what is allowed, and reports a text only if the other
 * script remains. The lists belong together only while screen, providers and application locale
 * stay unchanged.
 */
#include "support/screen_language.h"

#include "admin/admin_function_bar.h"
#include "admin/admin_room_tree.h"
#include "admin/admin_tree_rules.h"
#include "admin/layout_admin_manager_view.h"
#include "box/lists/box_card_widget.h"
#include "box/lists/box_list_parts.h"
#include "bubble/bubble_layout.h"
#include "chatlist/chat_list_row.h"
#include "chatlist/chat_list_view.h"
#include "chatroom/chat_room_list_view.h"
#include "domain/display_names.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_schedule.h"
#include "state/box_interface_provider.h"
#include "state/edr_providers.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "support/screen_check.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_text.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QListView>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace tixo::test {

namespace {

// isVisibleTo asks whether w would show if root were shown, so a page that is not on the screen
// itself can still be read.
bool shown(const QWidget* w, const QWidget* root) { return w == root || w->isVisibleTo(root); }

// Reads the layout's elements, as the bubbles' texts are not looked up as child widgets; only the
// items the list reports as visible count.
void addBubbleTexts(chatroom::ChatMessageListView* list, QStringList& out) {
  for (const chatroom::ChatMessageListView::Visible& v : list->visibleItems()) {
    for (const bubble::Element& e : list->layoutOf(v.index).elements) {
      if (e.text && !e.text->shownText().trimmed().isEmpty()) out << e.text->shownText();
      if (e.kind == bubble::ElementKind::datePill && !e.label.isEmpty()) out << e.label;
    }
  }
}

void addRoomRows(VekoChatListView* rooms, QStringList& out) {
  QListView* view = rooms->listView();
  for (int r = 0; r < rooms->model()->rowCount(); ++r) {
    // A row counts as soon as part of it lies in the viewport; rows scrolled out of view are left
    // out.
    if (!view->viewport()->rect().intersects(view->visualRect(rooms->model()->index(r)))) continue;
    const chatlist::chat_list_row::RowData* row = rooms->model()->rowData(r);
    if (!row) continue;
    for (const QString& t : {row->title, row->description, row->time})
      if (!t.trimmed().isEmpty()) out << t;
  }
}

// The column titles a table shows in its header.
void addHeaderTitles(const QAbstractItemView* view, QStringList& out) {
  const auto* table = qobject_cast<const QTableView*>(view);
  // Unlike isVisibleTo, isVisible needs every ancestor to be shown as well, so column titles are
  // read only once the page is really on show.
  if (!table || !table->model() || !table->horizontalHeader()->isVisible()) return;
  const QHeaderView* header = table->horizontalHeader();
  for (int c = 0; c < table->model()->columnCount(); ++c) {
    if (header->isSectionHidden(c)) continue;
    const QString title = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    if (!title.trimmed().isEmpty()) out << title;
  }
}

// Keeps a text for later removal from the screen's texts. Anything under two characters is
// dropped: a held "A" would cut that letter out of every word and hide real findings.
void addHeld(QSet<QString>& out, const QString& text) {
  const QString t = text.trimmed();
  if (t.size() < 2) return;
  out.insert(t);
  // A message of several lines is shown line by line as well.
  if (t.contains(QLatin1Char('\n'))) {
    for (const QString& line : t.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if (line.trimmed().size() >= 2) out.insert(line.trimmed());
  }
}

void addUser(QSet<QString>& out, const UserPtr& u) {
  if (!u) return;
  addHeld(out, u->userName);
  addHeld(out, u->userDesc);
  addHeld(out, u->userEmail);
  // The school's own words for the member's place: department, duty, subject.
  for (const QString& word : {u->userDept, u->userDuty, u->userSubject}) addHeld(out, word);
  // The composed names are held whole beside their parts, so that either form on a screen goes in
  // one replacement.
  addHeld(out, getUserNameFromInfomation(u));
  addHeld(out, getUserNameFromInfomation(u, true));
}

// A user reached both through a room and through the user pool does no harm, since the set keeps
// each text once.
void addRoom(QSet<QString>& out, const RoomMainPtr& room) {
  if (!room) return;
  for (const QString& name : {room->roomName, room->displayRoomName, room->overrideRoomName})
    addHeld(out, name);
  // A list such as "aa, bb" splits into "aa" and " bb"; addHeld trims the space.
  for (const QString& name : room->memberNameText.split(QLatin1Char(','), Qt::SkipEmptyParts))
    addHeld(out, name);
  for (const UserPtr& u : room->members) addUser(out, u);
}

// Conjoining jamo, compatibility jamo and whole syllables: a lone consonant such as ㅋ (U+314B)
// counts as Hangul too.
const QRegularExpression& hangul() {
  static const QRegularExpression re(
      QStringLiteral("[\\x{1100}-\\x{11FF}\\x{3130}-\\x{318F}\\x{AC00}-\\x{D7A3}]"));
  return re;
}
// ASCII letters only; digits, punctuation and accented letters do not make a text Latin.
const QRegularExpression& latin() {
  static const QRegularExpression re(QStringLiteral("[A-Za-z]"));
  return re;
}

// Forms that are no language: addresses, e-mail addresses, file names with
// an extension, the version line, the keyboard's modifier names, sizes with
// their units ("1.6 MB") and upper-case abbreviations ("QR", "PDF", "MP4").
QString withoutForms(QString text) {
  // The file name pattern takes everything back to the last space, so "보고서.pdf" goes as a whole,
  // Hangul included.
  static const QRegularExpression forms(QStringLiteral(
      "(https?://\\S+|\\S+@\\S+\\.\\S+|\\S+\\.(txt|pdf|png|jpe?g|gif|mp4|zip|xlsx|csv|hwp|docx?)\\b|"
      "kestil ver:\\S+|\\b(Ctrl|Shift|Alt|Enter|Esc)\\b|\\d+(\\.\\d+)? ?(B|KB|MB|GB)\\b)"));
  // An upper-case letter and one to four more capitals or digits: "QR" and "MP4" go, "Qr" and
  // "SCREEN" stay. Here \b knows only ASCII word characters, so "PDF" is also found with Hangul
  // right behind it.
  static const QRegularExpression abbreviations(QStringLiteral("\\b[A-Z][A-Z0-9]{1,4}\\b"));
  // Forms go before abbreviations: the other way round, "PLAN.pdf" would first lose "PLAN", and
  // the ".pdf" left over would no longer match as a file name.
  text.replace(forms, QStringLiteral(" "));
  text.replace(abbreviations, QStringLiteral(" "));
  return text;
}

}  // namespace

// The result starts with shownTexts' list and then follows the widgets in tree order. A text may
// appear more than once; otherScriptTexts reports it once.
QStringList readableTexts(const QWidget* root) {
  QStringList out = shownTexts(root);
  if (!root) return out;
  QList<const QWidget*> widgets{root};
  // The same choice as in shownTexts: a dialog or menu that is a window of its own is not part of
  // this screen.
  for (const QWidget* w : root->findChildren<QWidget*>())
    if (!w->isWindow() && shown(w, root)) widgets << w;
  for (const QWidget* w : widgets) {
    if (const auto* lines = qobject_cast<const tixo::widgets::TextLines*>(w)) {
      if (!lines->text().trimmed().isEmpty()) out << lines->text();
    }
    if (!w->toolTip().trimmed().isEmpty()) out << w->toolTip();
    // The walk holds const pointers while the two helpers take mutable ones, hence the casts.
    if (auto* list = qobject_cast<chatroom::ChatMessageListView*>(const_cast<QWidget*>(w)))
      addBubbleTexts(list, out);
    if (auto* rooms = qobject_cast<VekoChatListView*>(const_cast<QWidget*>(w))) addRoomRows(rooms, out);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) addHeaderTitles(view, out);
    // The box lists' painted parts: section titles and the empty-list text.
    if (const auto* header = qobject_cast<const box::box_list_parts::SectionHeader*>(w))
      out << header->title();
    if (const auto* band = qobject_cast<const box::box_list_parts::SectionBand*>(w)) out << band->title();
    // These titles and labels go in without a check for emptiness; an empty one holds no letter of
    // either script, so otherScriptTexts passes over it.
    if (const auto* empty = qobject_cast<const box::box_list_parts::EmptyScreen*>(w)) out << empty->text();
    // The organisation page's painted function buttons.
    if (const auto* button = qobject_cast<const tixo::admin::AdminFunctionButton*>(w)) out << button->label();
    // The painted box card's status text, the sheet tabs' titles and the
    // room tree's room rows (name and member count).
    if (const auto* card = qobject_cast<const BoxCardWidget*>(w)) {
      if (!card->status().text.trimmed().isEmpty()) out << card->status().text;
    }
    // The tab holds a label key, translated here at the time of the call, so the locale must still
    // be the one the screen was drawn in.
    if (const auto* tab = qobject_cast<const tixo::admin::SheetTab*>(w))
      out << getLocalizedLabel(tab->title());
    // The room tree's rows: the root line (the membership's counts), a
    // room's member count (its name is the room's own) and the member rows'
    // name and sub-lines as painted.
    if (const auto* tree = qobject_cast<const tixo::admin::AdminRoomTree*>(w)) {
      // Takes every row the tree lists, with no test against the viewport, unlike addRoomRows.
      for (const tixo::admin::tree::TreeRow& row : tree->rows()) {
        if (row.kind == tixo::admin::tree::RowKind::root) out << tree->rootLine();
        if (row.kind == tixo::admin::tree::RowKind::member && row.member) {
          User copy = *row.member;
          const tixo::admin::tree::MemberLines lines = tixo::admin::tree::memberLines(copy);
          for (const QString& t : {lines.name, lines.sub})
            if (!t.trimmed().isEmpty()) out << t;
        }
        if (row.kind != tixo::admin::tree::RowKind::room) continue;
        const tixo::admin::AdminRoomTree::RoomTexts texts = tree->roomTexts(row.room);
        if (!texts.count.trimmed().isEmpty()) out << texts.count + texts.close;
      }
    }
    // The items of item lists (the record list's documents).
    if (const auto* items = qobject_cast<const QListWidget*>(w)) {
      // Hidden items are skipped, but items merely scrolled out of view are read.
      for (int i = 0; i < items->count(); ++i)
        if (!items->item(i)->isHidden() && !items->item(i)->text().trimmed().isEmpty())
          out << items->item(i)->text();
    }
  }
  return out;
}

// A snapshot of the providers at the time of the call: data loaded or cleared afterwards is not
// reflected, so call it while they still hold what the screen shows.
QStringList heldDataTexts() {
  QSet<QString> held;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  for (const UserPtr& u : holder.userPool) addUser(held, u);
  addUser(held, holder.userinfo);
  for (const GroupMainPtr& g : holder.userGroups) {
    if (!g) continue;
    addHeld(held, g->groupName);
    addHeld(held, g->groupDesc);
  }
  for (const auto* list : {&holder.chatDataPublic, &holder.chatDataPersonal}) {
    for (const VekoChatDataPtr& chat : *list) {
      if (chat) addRoom(held, chat->storedRoomInfo());
    }
  }
  for (const ChatMessagePtr& m : holder.messagePool) {
    if (!m) continue;
    addHeld(held, m->message);
    addHeld(held, m->username);
    for (const char* kind : {"IMAGE", "VIDEO", "DOCUMENT", "SOUND", "ARCHIVE", "EXECUTEABLE"}) {
      for (const tixo::Json& entry : m->attachmentsOfKind(QString::fromLatin1(kind))) {
        // Each level is checked before it is read, so an entry without a proper file name is
        // skipped and the walk goes on.
        if (!entry.is_object()) continue;
        const auto info = entry.find("infomation");
        if (info == entry.end() || !info->is_object()) continue;
        const auto name = info->find("filename");
        if (name == info->end() || !name->is_string()) continue;
        const QString file = QString::fromStdString(name->get<std::string>());
        // "plan.v2.pdf" is held in full and, cut at its last dot, as "plan.v2".
        addHeld(held, file);
        // Cards show the name without its extension too.
        if (file.contains(QLatin1Char('.'))) addHeld(held, file.left(file.lastIndexOf(QLatin1Char('.'))));
      }
    }
  }
  for (const auto* pool : {&SCHEDULE_INTERFACE_INSTANCE().schedulePool(),
                           &SCHEDULE_INTERFACE_INSTANCE().schedulePoolFromLocalDB()}) {
    for (const VekoSchedulePtr& s : *pool) {
      if (!s) continue;
      addHeld(held, s->title);
      if (s->location) addHeld(held, *s->location);
      if (s->description) addHeld(held, *s->description);
    }
  }
  // The school records' titles.
  for (const auto& record : EDR_MAIN_INSTANCE().pool)
    if (record) addHeld(held, record->title);
  // The boxes: their titles and descriptions.
  for (const BoxMainPtr& box : BOX_INTERFACE_INSTANCE().userBoxPool.list()) {
    if (!box) continue;
    addHeld(held, box->title);
    addHeld(held, box->desc);
  }
  QStringList out(held.begin(), held.end());
  // Longest first, because otherScriptTexts replaces in this order: were "Math" removed before
  // "Math club", "club" would be left and reported. Equal lengths sort by text, which makes the
  // order independent of the set's.
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  return out;
}

// With language "en" and the text "홍보 room", a held "홍보" leaves only "room" and nothing is
// reported; without that entry the Hangul stays and the whole text is returned.
QStringList otherScriptTexts(const QStringList& texts, const QString& language, const QStringList& data) {
  // Every language but "ko" is handled as English: Hangul is the other script and the "en" table
  // supplies the labels.
  const bool english = language != QLatin1String("ko");
  const QRegularExpression& other = english ? hangul() : latin();
  // The table's own texts of the language that hold the other script.
  QStringList labels;
  for (const QString& key :
       foundation::veko_localization::tableKeys(english ? QStringLiteral("en") : QStringLiteral("ko"))) {
    // The keys follow language, but getLocalizedLabel is not told it, so the application locale
    // must match. With no locale set, no label is excused.
    const QString text = tixo::app_locale::get() ? getLocalizedLabel(key) : QString();
    if (text.contains(other)) labels << text;
  }
  // Longest first here too, so that a label contained in another does not break up the longer one.
  std::sort(labels.begin(), labels.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  QStringList out;
  for (const QString& text : texts) {
    if (!text.contains(other)) continue;
    QString rest = text;
    // Data goes first, while the text is whole: run earlier, withoutForms would cut "QR" out of a
    // held title, which would then no longer match. The space keeps the pieces on either side from
    // joining into a new match. Entries must not be empty, as an empty one matches between all
    // characters; addHeld lets none in.
    for (const QString& d : data) rest.replace(d, QStringLiteral(" "));
    for (const QString& l : labels) rest.replace(l, QStringLiteral(" "));
    rest = withoutForms(rest);
    // The text is reported as the screen shows it, not the stripped rest, so that it can be found
    // there.
    if (rest.contains(other) && !out.contains(text)) out << text;
  }
  return out;
}

}  // namespace tixo::test
