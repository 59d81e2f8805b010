// VekoChatInterfaceState: the in-room search, its calendar map, the date
// search and bringing a message into view.

#include "chatroom/chat_room_state.h"

#include "foundation/async.h"
#include "foundation/chosung.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/platform_kind.h"
#include "state/veko_interface_provider.h"

#include <utility>

namespace {

// The text a message is searched in: the sender's name, the message and
// its attachment words, lower-cased and composed (NFC).
QString searchTextOf(const ChatMessage& m, const QString& groupcode) {
  // The sender is looked up in the pool of the searched room's group, so typing a person's name
  // finds the messages they wrote.
  const UserPtr sender = VEKO_INTERFACE_INSTANCE().PickUserFromPool(groupcode, m.usercode, true);
  const QString joined = sender->userName.toLower() + QLatin1Char(' ') + m.message.toLower() +
                         m.extras().searching_table.toLower();
  // Composing merges Hangul typed as separate jamo into whole syllables. The search words get the
  // same normalisation and lower-casing, so a plain contains() compares like with like.
  return joined.normalized(QString::NormalizationForm_C).toLower();
}

// The calendar day of a time (its own fields: local for a local time).
QDate dayOf(const tixo::DateTime& t) {
  const auto f = t.fields();
  return QDate(f.year, f.month, f.day);
}

}  // namespace

// Stores the text first, since the search reads searchText_, then starts the search detached.
// Setting the same text again neither searches nor scrolls.
void VekoChatInterfaceState::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  // _handleTextChanged: search, then the newest hit in view.
  auto reacting = [](QPointer<VekoChatInterfaceState> room) -> QCoro::Task<> {
    // The room comes in as a parameter, which the coroutine keeps in its own frame; a capture
    // would end with the lambda object when setSearchText returns.
    if (!room) co_return;
    auto searching = room->updateSearched_chatmessages();
    co_await searching;
    // The room may have closed during the wait, so it is tested again before its list is read. The
    // hits run oldest first, which makes last() the newest.
    if (!room || room->searchedMessages_.isEmpty()) co_return;
    room->onScrollToWidget2(room->searchedMessages_.last()->code);
  };
  tixo::detach(reacting(QPointer<VekoChatInterfaceState>(this)), QStringLiteral("chat room: search"));
  rebuild();
}

void VekoChatInterfaceState::setSearchMode(bool on) {
  if (isSearchMode_ == on) return;
  isSearchMode_ = on;
  if (on) {
    screen_->unfocusInput();
    VEKO_INTERFACE_INSTANCE().setKbdfocused(QVariant(true));
  } else {
    screen_->unfocusInput();
    VEKO_INTERFACE_INSTANCE().setKbdfocused(QVariant(false));
  }
  rebuild();
}

// Drops the query and its hits together, so no index is left pointing into an emptied list. It
// clears searchText_ directly and so starts no search.
void VekoChatInterfaceState::closeSearch() {
  isSearchMode_ = false;
  searchText_.clear();
  searchedMessages_.clear();
  searchedEventsByDay_.clear();
  searchedIndex_ = -1;
  if (!tixo::platform::isDesktop()) screen_->hapticTap();
  rebuild();
}

// Starts from every held message and narrows the candidates word by word, so a hit must match all
// words, in whatever order they were typed. An empty text resets the results instead of matching
// everything.
QCoro::Task<> VekoChatInterfaceState::updateSearched_chatmessages() {
  const QString text = searchText_;
  if (text.isEmpty()) {
    searchedMessages_.clear();
    searchedEventsByDay_.clear();
    searchedIndex_ = -1;
    rebuild();
    co_return;
  }
  const QString groupcode = room()->groupCode;
  // Each held message's search text, made once for all words.
  QList<std::pair<ChatMessagePtr, QString>> candidates;
  candidates.reserve(_MESSAGEPOOL.size());
  for (const ChatMessagePtr& m : std::as_const(_MESSAGEPOOL))
    candidates.append({m, searchTextOf(*m, groupcode)});

  const CHO_HANGUL cho;
  // Two spaces in a row give an empty word. Every text contains the empty string, so such a word
  // removes nothing.
  for (const QString& word : text.split(QLatin1Char(' '))) {
    const QString w = word.normalized(QString::NormalizationForm_C).toLower();
    const ChoPattern pattern = cho.makePatternByCho(w.trimmed());
    candidates.removeIf([&](const std::pair<ChatMessagePtr, QString>& c) {
      // A literal match is enough; the pattern is tried only when it fails. A word made of other
      // white space, such as a tab, gets no pattern test and drops each message that lacks it.
      if (c.second.contains(w)) return false;
      return w.trimmed().isEmpty() || !pattern.matches(c.second);
    });
  }

  searchedMessages_.clear();
  // The pool holds the newest message first and the hits are wanted oldest first, so it is walked
  // backwards: a pool of c, b, a becomes a, b, c with the index at 2, the newest. Without hits the
  // index becomes -1.
  for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) searchedMessages_.append(it->first);
  searchedIndex_ = int(searchedMessages_.size()) - 1;
  searchedEventsByDay_.clear();
  for (const ChatMessagePtr& m : std::as_const(searchedMessages_)) setSearchedListOfkEvents4Cal(m);
  rebuild();
}

// Files a message under its local day: one sent at 23:30 UTC falls on the next day for a user nine
// hours ahead. A message whose time cannot be parsed stays a hit but gets no calendar entry.
void VekoChatInterfaceState::setSearchedListOfkEvents4Cal(const ChatMessagePtr& message) {
  if (!message) return;
  const QString text = message->utctime();
  const auto parsed = tixo::DateTime::tryParse(QStringView(text));
  if (!parsed) return;
  const QDate day = dayOf(parsed->toLocal());
  // The event carries the message code as its title, which is what _updateDate later looks up
  // among the hits.
  searchedEventsByDay_[day].append(tixo::chatroom::CalendarEvent{message->code});
}

QCoro::Task<> VekoChatInterfaceState::onScrollToWidget(std::optional<QString> msgcode, double alignedPosition,
                                                       bool animate, std::optional<tixo::Millis> duration) {
  tixoDebugCIF(QStringLiteral("---------------------------------->>>> onScrollToWidget() msgCode:") +
               msgcode.value_or(QStringLiteral("null")));
  if (!msgcode) co_return;
  const int index = indexOfCode(*msgcode);
  // An index below kNewestNotScrolled ends here, without a scroll or a haptic tap.
  if (index < kNewestNotScrolled) co_return;
  QPointer<VekoChatInterfaceState> self(this);
  tixo::chatroom::ChatRoomScreen* screen = screen_;
  // A list that is not laid out yet cannot scroll; the tap still follows.
  if (animate) {
    try {
      auto scrolling = screen->scrollToIndex(index, alignedPosition, duration.value_or(tixo::Millis(100)));
      co_await scrolling;
    } catch (const std::exception& e) {
      tixoDebugCIF(QStringLiteral("onScrollToWidget() scroll failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      tixoDebugCIF(QStringLiteral("onScrollToWidget() scroll failed: unknown error"));
    }
  } else {
    try {
      screen->jumpToIndex(index, alignedPosition);
    } catch (const std::exception& e) {
      tixoDebugCIF(QStringLiteral("onScrollToWidget() jump failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      tixoDebugCIF(QStringLiteral("onScrollToWidget() jump failed: unknown error"));
    }
  }
  if (self && !tixo::platform::isDesktop()) self->screen_->hapticTap();
}

// The immediate variant used by the search. A code that is not in the list counts as index 0, so
// the view goes to the newest message.
void VekoChatInterfaceState::onScrollToWidget2(const QString& msgcode) {
  const int index = std::max(0, indexOfCode(msgcode));
  screen_->jumpToIndex(index, 0.01);
  if (!tixo::platform::isDesktop()) screen_->hapticTap();
}

void VekoChatInterfaceState::searchOlder() {
  if (searchedMessages_.isEmpty()) return;
  // Older hits have lower indexes. At the oldest one the index stays 0 and the jump is simply
  // repeated.
  searchedIndex_ = std::max(0, searchedIndex_ - 1);
  onScrollToWidget2(searchedMessages_.at(searchedIndex_)->code);
  rebuild();
}

void VekoChatInterfaceState::searchNewer() {
  if (searchedMessages_.isEmpty()) return;
  // Stops at the newest hit: with three hits and the index at 2, min(2, 3) keeps it at 2.
  searchedIndex_ = std::min(int(searchedMessages_.size()) - 1, searchedIndex_ + 1);
  onScrollToWidget2(searchedMessages_.at(searchedIndex_)->code);
  rebuild();
}

QCoro::Task<> VekoChatInterfaceState::openResultsCalendar() {
  highlightSearchHits_ = true;
  QDate initial = dayOf(tixo::DateTime::now());
  // Without a current hit, or when its date does not parse, the calendar opens on today.
  if (searchedIndex_ >= 0 && searchedIndex_ < searchedMessages_.size()) {
    // The hit's own date, as written: no conversion to local time.
    const QString text = searchedMessages_.at(searchedIndex_)->utctime();
    const QDate written = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (written.isValid()) initial = written;
  }
  rebuild();
  tixo::chatroom::TableEventsCalendarSheet* sheet = tixo::chatroom::tableEventsCalendarSheet();
  if (!sheet) {
    tixoDebugCIF(QStringLiteral("TableEventsCalendar is not installed"));
    co_return;
  }
  QPointer<VekoChatInterfaceState> self(this);
  // The sheet may report a day after the room has closed, so the callback holds a guarded pointer
  // instead of this.
  auto showing = sheet->show(screen_->context(), initial, searchedEventsByDay_, [self](QDate day) {
    if (self) self->_updateDate(day);
  });
  co_await showing;
}

// Borrows the search fields for the whole room: every pooled message is loaded as if it were a
// hit, so _updateDate works unchanged, and the fields are emptied once the sheet is done.
QCoro::Task<> VekoChatInterfaceState::openWholeRoomCalendar() {
  highlightSearchHits_ = false;
  // Points at the newest message, which the backward walk below appends last.
  searchedIndex_ = int(_MESSAGEPOOL.size()) - 1;
  searchedEventsByDay_.clear();
  searchedMessages_.clear();
  for (auto it = _MESSAGEPOOL.crbegin(); it != _MESSAGEPOOL.crend(); ++it) {
    setSearchedListOfkEvents4Cal(*it);
    searchedMessages_.append(*it);
  }
  rebuild();
  QPointer<VekoChatInterfaceState> self(this);
  if (tixo::chatroom::TableEventsCalendarSheet* sheet = tixo::chatroom::tableEventsCalendarSheet()) {
    auto showing = sheet->show(screen_->context(), dayOf(tixo::DateTime::now()), searchedEventsByDay_,
                               [self](QDate day) {
                                 if (self) self->_updateDate(day);
                               });
    co_await showing;
  } else {
    tixoDebugCIF(QStringLiteral("TableEventsCalendar is not installed"));
  }
  // The reset must wait for the sheet, because picking a day reads these lists while it is open.
  if (!self) co_return;
  searchedIndex_ = -1;
  searchedEventsByDay_.clear();
  searchedMessages_.clear();
  highlightSearchHits_ = true;
  rebuild();
}

// Goes to the first of the day's events whose message is still among the hits. As events are added
// oldest first, that is the day's earliest message.
void VekoChatInterfaceState::_updateDate(QDate day) {
  // constFind leaves the map as it is, while operator[] would add an empty entry for a day without
  // messages.
  const auto entry = searchedEventsByDay_.constFind(day);
  if (entry == searchedEventsByDay_.cend() || entry->isEmpty()) return;
  int found = -1;
  for (const tixo::chatroom::CalendarEvent& event : *entry) {
    for (int i = 0; i < searchedMessages_.size(); ++i) {
      if (searchedMessages_[i]->code == event.title) {
        found = i;
        break;
      }
    }
    if (found >= 0) break;
  }
  // Nothing moves when the day has no listed message or its message is already the current one.
  if (found < 0 || found == searchedIndex_) return;
  searchedIndex_ = std::min(found, int(searchedMessages_.size()) - 1);
  onScrollToWidget2(searchedMessages_.at(searchedIndex_)->code);
  rebuild();
}
