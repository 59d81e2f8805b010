// The member record: reading rules key by key, the stored form and its key
// order, round trips, cell edits, copying and the record-member form.

#include "foundation/api_base.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tixo::Json;

// The document is local and gone after the return, so the record must own its texts. A parse error
// is reported with EXPECT because the ASSERT macros need a function returning void; the read goes
// on after it.
UserPtr read(const char* text) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
  EXPECT_TRUE(doc.ok()) << text;
  return User::fromJson(doc.root());
}

// Image fields hold a whole address, not the code alone. For "user" and "12345" it ends in
// "?type=user&code=12345", and the thumbnail and background differ from it in the type.
QString address(const char* type, const char* code) {
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() + QStringLiteral("?type=") +
         QLatin1StringView(type) + QStringLiteral("&code=") + QString::fromUtf8(code);
}

// A member as the server's member answers carry it, every key set.
const char* const kFullMember = R"({
  "resultcode": "1", "message": "ok", "groupcode": 57, "provider": "email",
  "email": "kim@example.test", "haspassword": 1, "usercode": "700",
  "username": "김민수", "userdesc": "반장", "usergrade": "3", "userclass": 2,
  "usernumber": "15", "userimage": "12345.jpg", "userimagebg": "bg77.png",
  "usertype": "2", "userdept": "", "userduty": "", "subject": "",
  "isnew": "1", "userclassold": "1", "usernumberold": "9",
  "relationusercodes": ["701", 702], "blockedusercodes": [703],
  "blockersusercodes": ["704"], "userroomour": "3-2,도서부", "del_yn": "N",
  "userinserttime": "2024-03-02 09:00:00.000", "usermodifytime": "2024-04-01 10:30:00.125"
})";

TEST(UserRecordRead, EmptyObjectGivesTheDefaults) {
  // The codes default to "0" and not to an empty text, and hasPassword stays unset, which is a
  // third state beside true and false.
  const UserPtr u = read("{}");
  EXPECT_EQ(u->userCode, "0");
  EXPECT_EQ(u->groupCode, "0");
  EXPECT_EQ(u->userIsNew, "0");
  EXPECT_EQ(u->del_yn, "N");
  EXPECT_FALSE(u->isDeleted);
  EXPECT_FALSE(u->hasPassword.has_value());
  EXPECT_TRUE(u->relationUserCodes.isEmpty());
  EXPECT_TRUE(u->blockedUserCodes.isEmpty());
  EXPECT_TRUE(u->blockersUserCodes.isEmpty());
  for (const QString* text :
       {&u->resultCode, &u->accountProvider, &u->userEmail, &u->resultMessage, &u->userName, &u->userDesc,
        &u->userGrade, &u->userClass, &u->userNumber, &u->userType, &u->userDept, &u->userDuty,
        &u->userSubject, &u->userClassOld, &u->userNumberOld, &u->userRoomOur, &u->userInsertTime,
        &u->userModifyTime, &u->searching_table}) {
    EXPECT_TRUE(text->isEmpty()) << text->toStdString();
  }
  // A member without a picture still gets three usable addresses, with the code "default".
  EXPECT_EQ(u->userImage, address("user", "default"));
  EXPECT_EQ(u->userImageThumb, address("userthumb", "default"));
  EXPECT_EQ(u->userImageBg, address("user_bg", "default"));
  // The default-constructed record is the same empty member.
  EXPECT_EQ(tixo::jsonText(User().toJson()), tixo::jsonText(u->toJson()));
}

TEST(UserRecordRead, GroupCodeAcceptsWholeNumbersAndTextsOnly) {
  const struct {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"groupcode": 57})", "57"},
      {R"({"groupcode": "57"})", "57"},
      {R"({"groupcode": 57.0})", "0"},
      {R"({"groupcode": null})", "0"},
      {R"({"groupcode": "57.0"})", "57.0"},
      {R"({"groupcode": true})", "0"},
      {R"({"groupcode": 99999999999999999999})", "99999999999999999999"},
  };
  // The number 57.0 is not whole in its written form and gives "0", while the text "57.0" is kept
  // unchanged. The twenty-digit number is beyond 64 bits and must still come out digit for digit,
  // so it cannot pass through an integer or a double.
  for (const auto& c : cases) EXPECT_EQ(read(c.json)->groupCode, c.expected) << c.json;
}

TEST(UserRecordRead, UserCodeIsTheTextOfAnyValue) {
  EXPECT_EQ(read(R"({"usercode": 57})")->userCode, "57");
  // Here the fraction is kept, where the group code above gives "0" for the same number. Null
  // falls back to "0" for both.
  EXPECT_EQ(read(R"({"usercode": 57.0})")->userCode, "57.0");
  EXPECT_EQ(read(R"({"usercode": null})")->userCode, "0");
}

TEST(UserRecordRead, ImageCodeIsTheFirstPieceAfterOneEmptyPiece) {
  const struct {
    const char* json;
    const char* code;
  } cases[] = {
      {R"({"userimage": "12345.jpg"})", "12345"}, {R"({"userimage": ".jpg"})", "jpg"},
      {R"({"userimage": ""})", "default"},        {R"({"userimage": "a..b"})", "a"},
      {R"({"userimage": null})", "default"},      {R"({})", "default"},
      {R"({"userimage": 777})", "777"},           {R"({"userimage": "plain"})", "plain"},
  };
  // The value is split at ".". "a..b" gives "a", "", "b" and the first piece counts; ".jpg" gives
  // "", "jpg", where the one empty piece is skipped. With nothing left the code is "default".
  // Image and thumbnail are built from the same code.
  for (const auto& c : cases) {
    const UserPtr u = read(c.json);
    EXPECT_EQ(u->userImage, address("user", c.code)) << c.json;
    EXPECT_EQ(u->userImageThumb, address("userthumb", c.code)) << c.json;
  }
  EXPECT_EQ(read(R"({"userimagebg": "bg.1.png"})")->userImageBg, address("user_bg", "bg"));
  // The background has its own key and does not fall back to the member's image.
  EXPECT_EQ(read(R"({"userimage": "x.png"})")->userImageBg, address("user_bg", "default"));
}

TEST(UserRecordRead, CodeListsTakeJsonListsOnlyAndDropTheOwnCode) {
  // The own code "7" is removed from the relations during the read, and the number 8 becomes "8".
  // Dropping it depends on the user code of the same object.
  const UserPtr u = read(R"({"usercode": "7", "relationusercodes": ["7", 8, "12"]})");
  EXPECT_EQ(u->relationUserCodes, QStringList({"8", "12"}));
  // Other lists keep the own code.
  EXPECT_EQ(read(R"({"usercode": "7", "blockedusercodes": ["7", 9.0]})")->blockedUserCodes,
            QStringList({"7", "9.0"}));
  // A list packed into a text is refused, even though the text itself would parse as a list. An
  // object is refused as well, and null alone stands for an empty list.
  EXPECT_THROW(read(R"({"usercode": "7", "relationusercodes": "[\"7\", 8, \"12\"]"})"), tixo::RecordError);
  EXPECT_THROW(read(R"({"blockersusercodes": {"a": 1}})"), tixo::RecordError);
  EXPECT_TRUE(read(R"({"blockedusercodes": null})")->blockedUserCodes.isEmpty());
}

TEST(UserRecordRead, HasPasswordIsTrueOnlyForTheNumberOne) {
  const struct {
    const char* json;
    std::optional<bool> expected;
  } cases[] = {
      {R"({"haspassword": 1})", true},
      {R"({"haspassword": 0})", false},
      {R"({"haspassword": false})", false},
      {R"({"haspassword": true})", false},
      {R"({"haspassword": "1"})", false},
      {R"({"haspassword": null})", false},
      {R"({})", std::nullopt},
  };
  // JSON true and the text "1" both give false, since the number 1 is the one value that counts. A
  // key with null also gives false; the field stays unset when the key is missing.
  for (const auto& c : cases) EXPECT_EQ(read(c.json)->hasPassword, c.expected) << c.json;
}

TEST(UserRecordRead, ClassAndNumberAcceptNumbers) {
  // Class and number are stored as the text of what arrives, so 12.5 is kept as "12.5". The grade,
  // in contrast, fails the read when it is a number.
  const UserPtr u = read(R"({"userclass": 3, "usernumber": 12.5})");
  EXPECT_EQ(u->userClass, "3");
  EXPECT_EQ(u->userNumber, "12.5");
  EXPECT_EQ(read(R"({"userclass": "", "usernumber": null})")->userClass, "");
  EXPECT_EQ(read(R"({"usernumber": null})")->userNumber, "");
}

TEST(UserRecordRead, DeletionStateIsExactlyUpperCaseY) {
  EXPECT_TRUE(read(R"({"del_yn": "Y"})")->isDeleted);
  EXPECT_FALSE(read(R"({"del_yn": "y"})")->isDeleted);
  // "P" is kept as the state text but does not count as deleted. Code that looks at isDeleted
  // alone cannot tell such a member from an active one.
  const UserPtr pending = read(R"({"del_yn": "P"})");
  EXPECT_EQ(pending->del_yn, "P");
  EXPECT_FALSE(pending->isDeleted);
  EXPECT_EQ(read(R"({"del_yn": null})")->del_yn, "N");
}

TEST(UserRecordRead, WrongKindsFailTheRead) {
  // Each of these keys takes a text, or a list in the last case, and does not convert other kinds.
  // One wrong value fails the whole record, so no partly read member is returned.
  const char* const cases[] = {
      R"({"usergrade": 3})",    R"({"username": ["a"]})", R"({"usertype": 1})",
      R"({"email": false})",    R"({"message": 1})",      R"({"isnew": 0})",
      R"({"userroomour": {}})", R"({"del_yn": 1})",       R"({"usermodifytime": 20240101})",
      R"({"subject": 1.5})",    R"({"userdept": true})",  R"({"relationusercodes": 7})",
  };
  for (const char* c : cases) EXPECT_THROW(read(c), tixo::RecordError) << c;
  // Texts under the keys read as the text of any value stay readable.
  EXPECT_NO_THROW(read(R"({"resultcode": 0, "provider": 3, "userclass": [1]})"));
}

TEST(UserRecordRead, SearchTextAndThumbnailKeysAreNotRead) {
  const UserPtr u = read(R"({"searching_table": "abc", "userimagethumb": "t1", "userimage": "i1"})");
  EXPECT_TRUE(u->searching_table.isEmpty());
  // The thumbnail comes from userimage, hence "i1" and not "t1". The search text is left empty by
  // this read; setFromMap is the way it is filled from JSON.
  EXPECT_EQ(u->userImageThumb, address("userthumb", "i1"));
}

TEST(UserRecordWrite, KeysInTheirFixedOrder) {
  const Json j = read(kFullMember)->toJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The order counts here as well as the names. The search text and the thumbnail are not among
  // the keys: the thumbnail is built again from userimage on the next read.
  const std::vector<std::string> expected = {"resultcode",
                                             "message",
                                             "groupcode",
                                             "provider",
                                             "email",
                                             "haspassword",
                                             "usercode",
                                             "username",
                                             "userdesc",
                                             "usergrade",
                                             "userclass",
                                             "usernumber",
                                             "userimage",
                                             "userimagebg",
                                             "usertype",
                                             "userdept",
                                             "userduty",
                                             "subject",
                                             "isnew",
                                             "userclassold",
                                             "usernumberold",
                                             "relationusercodes",
                                             "blockedusercodes",
                                             "blockersusercodes",
                                             "userroomour",
                                             "del_yn",
                                             "userinserttime",
                                             "usermodifytime"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["groupcode"], "57");
  EXPECT_EQ(j["userclass"], "2");
  // The stored value is the bare code. "12345.jpg" lost its ending when it was read into an
  // address, and writing takes the code back out of that address.
  EXPECT_EQ(j["userimage"], "12345");
  EXPECT_EQ(j["userimagebg"], "bg77");
  EXPECT_EQ(j["relationusercodes"], Json::parse(R"(["701","702"])"));
  EXPECT_EQ(j["blockedusercodes"], Json::parse(R"(["703"])"));
}

// The first write has already settled the forms, for example 57 as "57" and the image without its
// ending. After that, a read and a write must give the same text, keys in the same order included.
TEST(UserRecordWrite, RoundTripGivesTheSameJson) {
  const Json first = read(kFullMember)->toJson();
  const Json second = User::fromJson(first)->toJson();
  EXPECT_EQ(tixo::jsonText(first), tixo::jsonText(second));
  EXPECT_EQ(tixo::jsonText(User::fromJson(second)->toJson()), tixo::jsonText(second));
}

TEST(UserRecordWrite, HasPasswordWritesOneFalseOrNull) {
  User u;
  u.hasPassword = true;
  // True is written as the number 1 because the reader accepts nothing else as true: a JSON true
  // would come back as false. False can be written as it is.
  EXPECT_EQ(u.toJson()["haspassword"], Json(1));
  u.hasPassword = false;
  EXPECT_EQ(u.toJson()["haspassword"], Json(false));
  u.hasPassword.reset();
  EXPECT_TRUE(u.toJson()["haspassword"].is_null());
  // Unset is written as null, which reads back as false (the key is there).
  EXPECT_EQ(User::fromJson(u.toJson())->hasPassword, std::optional<bool>(false));
}

TEST(UserRecordWrite, AccountStateIsWrittenAsHeld) {
  // An account waiting for the identity check keeps "P" in the stored form,
  // so that a reload does not turn it into an active member.
  const UserPtr pending = read(R"({"usercode": "5", "del_yn": "P"})");
  EXPECT_EQ(pending->toJson()["del_yn"], "P");
  EXPECT_EQ(User::fromJson(pending->toJson())->del_yn, "P");
  // A deleted record is written "Y" whatever its state text says.
  pending->isDeleted = true;
  EXPECT_EQ(pending->toJson()["del_yn"], "Y");
  EXPECT_EQ(read(R"({"del_yn": "Y"})")->toJson()["del_yn"], "Y");
  EXPECT_EQ(read("{}")->toJson()["del_yn"], "N");
}

TEST(UserRecordWrite, ImageCodeIsTheTextAfterTheLastCodeMark) {
  User u;
  // With two marks in the address the last one counts, giving "abc.def" and not "1&code=abc.def".
  // An address without the mark is written whole. The fields are set directly, as reading from
  // JSON would already have cut the code at the dot.
  u.userImage = QStringLiteral("https://elsewhere/x?code=1&code=abc.def");
  u.userImageBg = QStringLiteral("no-mark-here");
  const Json j = u.toJson();
  EXPECT_EQ(j["userimage"], "abc.def");
  EXPECT_EQ(j["userimagebg"], "no-mark-here");
  // Reading back cuts the code at its first ".".
  EXPECT_EQ(User::fromJson(j)->userImage, address("user", "abc"));
}

TEST(UserSetFromMap, OnlyPresentKeysChange) {
  const UserPtr u = read(kFullMember);
  // Taken before the edit because setFromMap changes the record in place. Comparing the whole
  // stored form afterwards shows a change to any other stored field too.
  const Json before = u->toJson();
  u->setFromMap(Json::parse(R"({"username": "이서연"})"));
  Json expected = before;
  expected["username"] = "이서연";
  EXPECT_EQ(tixo::jsonText(u->toJson()), tixo::jsonText(expected));
}

TEST(UserSetFromMap, TextsNullsAndWholeImageCodes) {
  const UserPtr u = read(kFullMember);
  // The rules differ from those of a full read: a grade given as the number 4 is accepted here and
  // becomes "4", where fromJson would throw. A null group code sets "0".
  u->setFromMap(Json::parse(R"({"usergrade": 4, "userdept": null, "groupcode": null,
      "userimage": "12345.jpg", "userimagethumb": null, "userimagebg": "b.png",
      "haspassword": true, "resultcode": "9", "searching_table": "김민수 ㄱㅁㅅ"})"));
  EXPECT_EQ(u->userGrade, "4");
  EXPECT_EQ(u->userDept, "");  // null leaves the field as it was
  EXPECT_EQ(u->groupCode, "0");
  // Here the code is taken whole, with its ending. The thumbnail below still shows 12345, so image
  // and thumbnail can carry different codes after an edit.
  EXPECT_EQ(u->userImage, address("user", "12345.jpg"));
  EXPECT_EQ(u->userImageThumb, address("userthumb", "12345"));
  EXPECT_EQ(u->userImageBg, address("user_bg", "b.png"));
  // JSON true ends as false, by the same rule as in the full read.
  EXPECT_EQ(u->hasPassword, std::optional<bool>(false));
  EXPECT_EQ(u->resultCode, "1");  // not read here
  EXPECT_EQ(u->searching_table, "김민수 ㄱㅁㅅ");
}

TEST(UserSetFromMap, ListsAndDeletionState) {
  const UserPtr u = read(R"({"usercode": "7", "relationusercodes": ["8"]})");
  u->setFromMap(Json::parse(R"({"relationusercodes": ["7", 9], "blockedusercodes": null, "del_yn": "Y"})"));
  EXPECT_EQ(u->relationUserCodes, QStringList({"7", "9"}));  // own code kept here
  EXPECT_TRUE(u->blockedUserCodes.isEmpty());
  EXPECT_TRUE(u->isDeleted);
  // Null means no change for the deletion state, so the member stays deleted. A full read would
  // turn the same null into "N".
  u->setFromMap(Json::parse(R"({"del_yn": null})"));
  EXPECT_EQ(u->del_yn, "Y");
  // The flag follows the text in both directions: "Y" set it above, and "N" clears it again.
  u->setFromMap(Json::parse(R"({"del_yn": "N"})"));
  EXPECT_FALSE(u->isDeleted);
}

TEST(UserSetFromMap, FailureKeepsEarlierKeys) {
  const UserPtr u = read(R"({"usercode": "7"})");
  // The edit is not undone on failure. The name was already stored when the list given as a text
  // threw, so a caller that catches the error holds a partly changed member.
  EXPECT_THROW(u->setFromMap(Json::parse(R"({"username": "a", "blockedusercodes": "[1]"})")),
               tixo::RecordError);
  EXPECT_EQ(u->userName, "a");
  EXPECT_THROW(u->setFromMap(Json::parse(R"({"searching_table": 5})")), tixo::RecordError);
}

TEST(UserSetUserData, CopiesAllButTheCodesAndDetachesLists) {
  const UserPtr source = read(kFullMember);
  // The user code has to match the source's for the copy to be allowed. The result code differs so
  // that the check below can tell whether it was copied.
  const UserPtr target = read(R"({"usercode": "700", "resultcode": "0", "username": "old"})");
  source->searching_table = QStringLiteral("search");
  target->setUserData(*source);
  EXPECT_EQ(target->resultCode, "0");
  // Only the result code is put back to the target's value. The rest of the stored form must equal
  // the source, including the group code, which goes from "0" to "57".
  Json expected = source->toJson();
  expected["resultcode"] = "0";
  EXPECT_EQ(tixo::jsonText(target->toJson()), tixo::jsonText(expected));
  EXPECT_EQ(target->searching_table, "search");
  // QStringList shares its data until one side writes, so appending to the source gives the source
  // its own list and the target does not see "999".
  source->relationUserCodes.push_back(QStringLiteral("999"));
  EXPECT_FALSE(target->relationUserCodes.contains(QStringLiteral("999")));
}

TEST(UserSetUserData, AnotherMemberIsRefused) {
  const UserPtr a = read(R"({"usercode": "1", "username": "a"})");
  const UserPtr b = read(R"({"usercode": "2", "username": "b"})");
  // A plain try block is used because the message text is checked as well as the type. FAIL is
  // reached only if the call returns without throwing.
  try {
    a->setUserData(*b);
    FAIL() << "no error";
  } catch (const tixo::RecordError& e) {
    EXPECT_STREQ(e.what(), "Cannot set data from another user code.");
  }
  // The user codes are compared before any copying, so the refused call leaves the name as it was.
  EXPECT_EQ(a->userName, "a");
}

TEST(UserConstructor, KeepsGivenStateAsIs) {
  const User u(User::Init{.groupCode = QStringLiteral("3"),
                          .userCode = QStringLiteral("44"),
                          .userName = QStringLiteral("박"),
                          .userType = QStringLiteral("1"),
                          .del_yn = QStringLiteral("Y")});
  EXPECT_EQ(u.groupCode, "3");
  EXPECT_EQ(u.del_yn, "Y");
  // The constructor takes the text as given. Reading {"del_yn": "Y"} with fromJson sets the flag,
  // so a record built this way needs isDeleted set separately if it is to count as deleted.
  EXPECT_FALSE(u.isDeleted);  // not derived from del_yn
  EXPECT_EQ(u.userIsNew, "0");
  EXPECT_FALSE(u.hasPassword.has_value());
}

TEST(UserEdrForm, FieldsAndDates) {
  const UserPtr u = read(kFullMember);
  const EdrUser e = u->toEdrUser();
  // These two have no source in the member and stay empty.
  EXPECT_TRUE(e.no.isEmpty());
  EXPECT_TRUE(e.edrcode.isEmpty());
  EXPECT_EQ(e.groupcode, "57");
  EXPECT_EQ(e.usercode, "700");
  EXPECT_EQ(e.usertype, "2");
  EXPECT_EQ(e.userclass, "2");
  // Here the images go over as whole addresses, unlike toJson, which writes the bare code.
  EXPECT_EQ(e.userimage, u->userImage);
  EXPECT_EQ(e.userimagebg, u->userImageBg);
  // The dates change from text to a date value with milliseconds kept: ".125" gives 125.
  EXPECT_EQ(e.insertdate, *tixo::DateTime::tryParse(QStringView(u"2024-03-02 09:00:00.000")));
  EXPECT_EQ(e.modifydate.millisecond(), 125);
  EXPECT_EQ(e.del_yn, "N");
  u->isDeleted = true;
  u->userInsertTime = QStringLiteral("not a date");
  // Taken before the call because an unreadable date is replaced by the current time. The result
  // can therefore be equal to this moment or later, but not earlier.
  const tixo::DateTime before = tixo::DateTime::now();
  const EdrUser d = u->toEdrUser();
  // The state follows the flag: only isDeleted was changed, while the member's own text still says
  // "N".
  EXPECT_EQ(d.del_yn, "Y");
  EXPECT_FALSE(d.insertdate.isBefore(before));
}

TEST(UserTypeText, RoleClassesAndTheirTexts) {
  EXPECT_EQ(tixo::models::model_user::userTypeFromText("1"), UserType::PRIMARY);
  EXPECT_EQ(tixo::models::model_user::userTypeFromText("2"), UserType::MEMBER);
  // ASSOCIATE is also the answer for an empty or unknown type, not just for "3". The member sort
  // does separate them, ranking "3" third and the others fourth.
  EXPECT_EQ(tixo::models::model_user::userTypeFromText("3"), UserType::ASSOCIATE);
  EXPECT_EQ(tixo::models::model_user::userTypeFromText(""), UserType::ASSOCIATE);
  EXPECT_EQ(tixo::models::model_user::userTypeFromText("0"), UserType::ASSOCIATE);
  EXPECT_EQ(tixo::models::model_user::toString(UserType::PRIMARY), "UserType.PRIMARY");
  EXPECT_EQ(tixo::models::model_user::toString(UserType::MEMBER), "UserType.MEMBER");
  EXPECT_EQ(tixo::models::model_user::toString(UserType::ASSOCIATE), "UserType.ASSOCIATE");
  // The number is fixed along with the name, so reordering the roles or putting a new one in front
  // would fail here.
  EXPECT_EQ(int(UserType::ASSOCIATE), 2);
  // The record's own accessor has to agree with the mapping of its type text, here "1".
  EXPECT_EQ(read(R"({"usertype": "1"})")->userTypeClass(), UserType::PRIMARY);
}

}  // namespace
