// The box vocabulary: every word converts both ways, unknown words give
// none, alignment falls back to CENTER, and the type fragments are tested by
// containment.

#include "box/model/box_vocabulary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of a conversion table; the template lets the three enums share it.
template <typename E>
struct WordCase {
  E value;
  const char* word;
};

// The loop covers just the listed rows, so a new type needs a row here to be checked.
TEST(BoxVocabulary, BoxTypeWordsBothWays) {
  const WordCase<BoxType> cases[] = {
      {BoxType::PRIVATE, "PRIVATE"},
      {BoxType::PUBLIC, "PUBLIC"},
      {BoxType::FORM, "FORM"},
      {BoxType::PRIVATE_FORM, "PRIVATE_FORM"},
      {BoxType::PUBLIC_FORM, "PUBLIC_FORM"},
      {BoxType::BOXMESSAGE, "BOXMESSAGE"},
      {BoxType::FORM_BOXMESSAGE, "FORM_BOXMESSAGE"},
      {BoxType::RCV_BOXMESSAGE, "RCV_BOXMESSAGE"},
      {BoxType::RCV_FORM_BOXMESSAGE, "RCV_FORM_BOXMESSAGE"},
      {BoxType::STUDENT_HISTORY, "STUDENT_HISTORY"},
  };
  for (const auto& c : cases) {
    // toStdString puts a std::string on the left, so the characters are compared and not two
    // pointers.
    EXPECT_EQ(tixo::box::model::box_vocabulary::toString(c.value).toStdString(), c.word);
    // The result can be empty for an unknown word; comparing it with a plain value fails in that
    // case too.
    EXPECT_EQ(tixo::box::model::box_vocabulary::boxTypeFromString(QString::fromLatin1(c.word)), c.value)
        << c.word;
  }
}

// REJECT and REJECTED are separate states, as are READ and UNREAD, so the lookup must match whole
// words. NONE is a real state with its own word, not the empty result given for unknown words.
TEST(BoxVocabulary, StatusWordsBothWays) {
  const WordCase<BoxStatus> cases[] = {
      {BoxStatus::WORKING, "WORKING"},   {BoxStatus::DONE, "DONE"},     {BoxStatus::APPROVED, "APPROVED"},
      {BoxStatus::REJECTED, "REJECTED"}, {BoxStatus::REJECT, "REJECT"}, {BoxStatus::UNDEFINED, "UNDEFINED"},
      {BoxStatus::NONE, "NONE"},         {BoxStatus::READ, "READ"},     {BoxStatus::UNREAD, "UNREAD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tixo::box::model::box_vocabulary::toString(c.value).toStdString(), c.word);
    EXPECT_EQ(tixo::box::model::box_vocabulary::boxStatusFromString(QString::fromLatin1(c.word)), c.value)
        << c.word;
  }
}

// These words are lower case, unlike the type and status words, and equal the enumerator names.
// "approval" is also the start of "approval_forward", yet each must convert to its own value.
TEST(BoxVocabulary, ItemTypeWordsBothWays) {
  const WordCase<BoxItemType> cases[] = {
      {BoxItemType::text, "text"},         {BoxItemType::format, "format"},
      {BoxItemType::number, "number"},     {BoxItemType::phone, "phone"},
      {BoxItemType::list, "list"},         {BoxItemType::checkbox, "checkbox"},
      {BoxItemType::radio, "radio"},       {BoxItemType::date, "date"},
      {BoxItemType::approval, "approval"}, {BoxItemType::signature, "signature"},
      {BoxItemType::image, "image"},       {BoxItemType::approval_forward, "approval_forward"},
      {BoxItemType::group, "group"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tixo::box::model::box_vocabulary::toString(c.value).toStdString(), c.word);
    EXPECT_EQ(tixo::box::model::box_vocabulary::boxItemTypeFromString(QString::fromLatin1(c.word)), c.value)
        << c.word;
  }
}

// Matching is exact: case counts, and a leading space is not trimmed.
TEST(BoxVocabulary, UnknownAndDifferentlyCasedWordsGiveNone) {
  for (const char* word : {"", "private", "Public", "BOX_MESSAGE", " PRIVATE"}) {
    EXPECT_FALSE(tixo::box::model::box_vocabulary::boxTypeFromString(QString::fromLatin1(word))) << word;
  }
  // "REJECTE" lies between REJECT and REJECTED, so it would expose a lookup that compares prefixes
  // in either direction.
  for (const char* word : {"", "done", "REJECTE", "unread"}) {
    EXPECT_FALSE(tixo::box::model::box_vocabulary::boxStatusFromString(QString::fromLatin1(word))) << word;
  }
  for (const char* word : {"", "Text", "RADIO", "approvalforward"}) {
    EXPECT_FALSE(tixo::box::model::box_vocabulary::boxItemTypeFromString(QString::fromLatin1(word))) << word;
  }
}

// Of the thirteen item kinds in the table above, image, approval_forward and group are not
// offered. The order is part of the check.
TEST(BoxVocabulary, EditorOffersTheFirstTenKindsInOrder) {
  const QStringList expected = {"text",     "format", "number", "phone",    "list",
                                "checkbox", "radio",  "date",   "approval", "signature"};
  EXPECT_EQ(tixo::box::model::box_vocabulary::editorItemTypes(), expected);
}

TEST(BoxVocabulary, AlignmentWordsAndTheirFallback) {
  const QStringList words = tixo::box::model::box_vocabulary::alignmentWords();
  ASSERT_EQ(words.size(), 9);
  EXPECT_EQ(words.front(), "CENTER");
  EXPECT_EQ(words.back(), "BOTTOM_RIGHT");
  // Unknown words turn into CENTER, so a word missing from the lookup shows up here as CENTER for
  // the other eight. For CENTER itself this round trip proves nothing.
  for (const QString& w : words)
    EXPECT_EQ(tixo::box::model::box_vocabulary::toString(tixo::box::model::box_vocabulary::alignmentOf(w)),
              w);
  // alignmentOf has no empty result, unlike the other converters: a near miss in case or wording
  // still gives a usable alignment.
  for (const char* other : {"", "LEFT", "center", "MIDDLE_LEFT"}) {
    EXPECT_EQ(tixo::box::model::box_vocabulary::alignmentOf(QString::fromLatin1(other)), BoxAlign::CENTER)
        << other;
  }
}

// The tests take the raw type text, so they also answer for words outside the enum. Several can
// hold at once: "RCV_FORM_BOXMESSAGE" contains both the form and the message fragment. Case
// counts, so "boxmessage" matches none.
TEST(BoxVocabulary, TypeFragmentsAreTestedByContainment) {
  const struct {
    const char* type;
    bool message, form, isPublic, isPrivate, boxMessage;
  } cases[] = {
      {"PRIVATE", false, false, false, true, false},
      {"PUBLIC", false, false, true, false, false},
      {"PRIVATE_FORM", false, true, false, true, false},
      {"PUBLIC_FORM", false, true, true, false, false},
      {"BOXMESSAGE", true, false, false, false, true},
      {"FORM_BOXMESSAGE", true, true, false, false, true},
      {"RCV_FORM_BOXMESSAGE", true, true, false, false, true},
      {"STUDENT_HISTORY", false, false, false, false, false},
      {"boxmessage", false, false, false, false, false},
      {"", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const QString t = QString::fromLatin1(c.type);
    EXPECT_EQ(tixo::box::model::box_vocabulary::isMessageType(t), c.message) << c.type;
    EXPECT_EQ(tixo::box::model::box_vocabulary::isFormType(t), c.form) << c.type;
    EXPECT_EQ(tixo::box::model::box_vocabulary::isPublicType(t), c.isPublic) << c.type;
    EXPECT_EQ(tixo::box::model::box_vocabulary::isPrivateType(t), c.isPrivate) << c.type;
    EXPECT_EQ(tixo::box::model::box_vocabulary::isBoxMessageType(t), c.boxMessage) << c.type;
  }
}

// Unlike the type fragments, the kind is compared as a whole: "approval" is a parent kind, but
// "approval_forward", which contains it, is not.
TEST(BoxVocabulary, ParentKindsAreRadioApprovalAndGroup) {
  for (const char* kind : {"radio", "approval", "group"}) {
    EXPECT_TRUE(tixo::box::model::box_vocabulary::isParentItemType(QString::fromLatin1(kind))) << kind;
  }
  for (const char* kind : {"checkbox", "signature", "text", "approval_forward", ""}) {
    EXPECT_FALSE(tixo::box::model::box_vocabulary::isParentItemType(QString::fromLatin1(kind))) << kind;
  }
}

}  // namespace
