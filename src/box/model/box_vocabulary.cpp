/*
 * Translates between the enums of the box model and the words that stand for them in text. One
 * table per enum serves both directions, and the word lists for the editor are taken from the same
 * tables. The type tests at the end work on the words themselves, not on the enums, so they also
 * accept text that is in no table.
 */
#include "box/model/box_vocabulary.h"

#include <array>
#include <cstddef>
#include <utility>

namespace tixo::box::model::box_vocabulary {

namespace {

// One word per enum value, in declaration order, so that the value is the
// index into the table.
template <typename E, std::size_t N>
struct WordTable {
  std::array<const char*, N> words;

  QString word(E value) const {
    const auto i = static_cast<std::size_t>(value);
    // A value outside the table gives a null string instead of reading past the array.
    return i < N ? QString::fromLatin1(words[i]) : QString();
  }
  std::optional<E> find(QStringView text) const {
    for (std::size_t i = 0; i < N; ++i) {
      // Compares whole words and case: "DONE" is found at index 1 of the statuses, "done" nowhere.
      if (text == QLatin1StringView(words[i])) return static_cast<E>(i);
    }
    return std::nullopt;
  }
};

// The tests such as isFormType search inside these words, so the spelling of a new word also
// decides which groups it falls into.
constexpr WordTable<BoxType, 10> kBoxTypes{{
    "PRIVATE",
    "PUBLIC",
    "FORM",
    "PRIVATE_FORM",
    "PUBLIC_FORM",
    "BOXMESSAGE",
    "FORM_BOXMESSAGE",
    "RCV_BOXMESSAGE",
    "RCV_FORM_BOXMESSAGE",
    "STUDENT_HISTORY",
}};

constexpr WordTable<BoxStatus, 9> kBoxStatuses{{
    "WORKING",
    "DONE",
    "APPROVED",
    "REJECTED",
    "REJECT",
    "UNDEFINED",
    "NONE",
    "READ",
    "UNREAD",
}};

// The order matters twice: it has to follow the enum, and editorItemTypes takes the first ten,
// "text" to "signature". A kind inserted among those would push the last of them out of the
// editor's list.
constexpr WordTable<BoxItemType, 13> kItemTypes{{
    "text",
    "format",
    "number",
    "phone",
    "list",
    "checkbox",
    "radio",
    "date",
    "approval",
    "signature",
    "image",
    "approval_forward",
    "group",
}};

constexpr WordTable<BoxAlign, 9> kAlignments{{
    "CENTER",
    "CENTER_LEFT",
    "CENTER_RIGHT",
    "TOP_CENTER",
    "TOP_LEFT",
    "TOP_RIGHT",
    "BOTTOM_CENTER",
    "BOTTOM_LEFT",
    "BOTTOM_RIGHT",
}};

// The editor offers the first ten item kinds.
constexpr std::size_t kEditorItemTypeCount = 10;

bool contains(QStringView text, const char* fragment) { return text.contains(QLatin1StringView(fragment)); }

}  // namespace

QString toString(BoxType type) { return kBoxTypes.word(type); }
QString toString(BoxStatus status) { return kBoxStatuses.word(status); }
QString toString(BoxItemType type) { return kItemTypes.word(type); }
QString toString(BoxAlign align) { return kAlignments.word(align); }

std::optional<BoxType> boxTypeFromString(QStringView word) { return kBoxTypes.find(word); }
std::optional<BoxStatus> boxStatusFromString(QStringView word) { return kBoxStatuses.find(word); }
std::optional<BoxItemType> boxItemTypeFromString(QStringView word) { return kItemTypes.find(word); }
std::optional<BoxAlign> boxAlignFromString(QStringView word) { return kAlignments.find(word); }

// Unlike boxAlignFromString, this does not report an unknown word but treats it as centred.
BoxAlign alignmentOf(QStringView word) { return kAlignments.find(word).value_or(BoxAlign::CENTER); }

const QStringList& editorItemTypes() {
  // Built on the first call and kept for the rest of the program, so callers may hold on to the
  // reference.
  static const QStringList words = [] {
    QStringList out;
    for (std::size_t i = 0; i < kEditorItemTypeCount; ++i) out << QString::fromLatin1(kItemTypes.words[i]);
    return out;
  }();
  return words;
}

const QStringList& alignmentWords() {
  static const QStringList words = [] {
    QStringList out;
    for (const char* w : kAlignments.words) out << QString::fromLatin1(w);
    return out;
  }();
  return words;
}

// The groups overlap: "RCV_FORM_BOXMESSAGE" is a message, a box message and a form, "PRIVATE_FORM"
// is private and a form, and "STUDENT_HISTORY" is in none. For the words of kBoxTypes this test
// and isBoxMessageType agree, as each one with MESSAGE has BOXMESSAGE.
bool isMessageType(QStringView type) { return contains(type, "MESSAGE"); }
bool isFormType(QStringView type) { return contains(type, "FORM"); }
bool isPublicType(QStringView type) { return contains(type, "PUBLIC"); }
bool isPrivateType(QStringView type) { return contains(type, "PRIVATE"); }
bool isBoxMessageType(QStringView type) { return contains(type, "BOXMESSAGE"); }

// Whole words are compared here, so "approval_forward" does not count as "approval".
bool isParentItemType(QStringView type) {
  return type == QLatin1StringView("radio") || type == QLatin1StringView("approval") ||
         type == QLatin1StringView("group");
}

}  // namespace tixo::box::model::box_vocabulary
