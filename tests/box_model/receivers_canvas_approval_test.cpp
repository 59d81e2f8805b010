// The records that hang off a box: receivers resolved through the user pool
// and the room lists, the background file with its thumbnail address, and
// the stored approval state.

#include "box_test_support.h"

#include "box/model/model_box_approval_info.h"
#include "box/model/model_box_canvas.h"
#include "box/model/model_box_recivers.h"
#include "foundation/api_base.h"
#include "foundation/labels.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using box_test::BoxTest;
using box_test::Doc;
using box_test::json;
using box_test::text;
using tixo::Json;

QStringList codesOf(const QList<UserPtr>& users) {
  QStringList out;
  for (const UserPtr& u : users) out << u->userCode;
  return out;
}

QStringList codesOf(const QList<RoomMainPtr>& rooms) {
  QStringList out;
  for (const RoomMainPtr& r : rooms) out << r->roomCode;
  return out;
}

class ReceiversTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    addUser(box_test::kGroup, "9", "김민수");
    addUser(box_test::kGroup, "11", "이서연");
    addUser("0", "9", "그룹 없는 9");
    addRoom("501");
    addRoom("502");
  }
  static BoxReciversObject read(const char* t, const QString& boxCode = QStringLiteral("88")) {
    const Doc d(t);
    return BoxReciversObject::fromJson(boxCode, d.root());
  }
};

TEST_F(ReceiversTest, UsersAndRoomsResolveInOrderWithoutRepeats) {
  const BoxReciversObject r = read(
      R"({"groupcode": "3", "boxcode": "999", "userlist": ["11", "9", "11"], "roomlist": ["502", "501", "502"]})");
  EXPECT_EQ(r.groupCode, "3");
  EXPECT_EQ(r.boxCode, "88");  // the owning box's code, not the stored member
  EXPECT_EQ(r.userCodeList, QStringList({"11", "9"}));
  EXPECT_EQ(codesOf(r.userList), QStringList({"11", "9"}));
  EXPECT_EQ(r.userList[0]->userName, "이서연");
  EXPECT_EQ(r.roomCodeList, QStringList({"502", "501"}));
  EXPECT_EQ(codesOf(r.roomList), QStringList({"502", "501"}));
}

TEST_F(ReceiversTest, RepeatedCodesReadOnce) {
  const BoxReciversObject r = read(R"({"groupcode": "3", "userlist": ["7", "7", "9"]})");
  EXPECT_EQ(r.userCodeList, QStringList({"7", "9"}));
}

TEST_F(ReceiversTest, CodesThePoolDoesNotHoldResolveToPlaceholdersThatKeepTheirCode) {
  // "404" joined the group after the pool's last refresh: still a receiver.
  const BoxReciversObject r =
      read(R"({"groupcode": "3", "userlist": ["0", "404", "9"], "roomlist": ["777", "501"]})");
  EXPECT_EQ(r.userCodeList, QStringList({"0", "404", "9"}));
  EXPECT_EQ(codesOf(r.userList), QStringList({"404", "9"}));
  EXPECT_EQ(r.userList[0]->groupCode, "3");
  EXPECT_EQ(r.userList[0]->userName, getLocalizedLabel(QStringLiteral("unknown_user")));
  EXPECT_EQ(r.roomCodeList, QStringList({"777", "501"}));
  EXPECT_EQ(codesOf(r.roomList), QStringList({"501"}));
}

TEST_F(ReceiversTest, WithoutGroupCodeUsersResolveInGroupZero) {
  const BoxReciversObject r = read(R"({"userlist": ["9", "11"]})");
  EXPECT_EQ(r.groupCode, "0");
  ASSERT_EQ(r.userList.size(), 2);
  EXPECT_EQ(r.userList[0]->userName, "그룹 없는 9");
  EXPECT_EQ(r.userList[1]->groupCode, "0");  // group "0" holds no "11"
  EXPECT_EQ(r.userList[1]->userCode, "11");
}

TEST_F(ReceiversTest, NumericGroupCodeIsTakenAsText) {
  EXPECT_EQ(read(R"({"groupcode": 3})").groupCode, "3");
}

TEST_F(ReceiversTest, ListsThatAreNotArraysGiveNothing) {
  for (const char* t : {R"({"userlist": "[\"9\"]", "roomlist": "[\"501\"]"})", R"({"userlist": null})", "{}",
                        R"({"userlist": {"9": 1}, "roomlist": 5})"}) {
    const BoxReciversObject r = read(t);
    EXPECT_TRUE(r.userCodeList.isEmpty()) << t;
    EXPECT_TRUE(r.userList.isEmpty()) << t;
    EXPECT_TRUE(r.roomCodeList.isEmpty()) << t;
    EXPECT_TRUE(r.roomList.isEmpty()) << t;
  }
}

TEST_F(ReceiversTest, ElementsThatAreNotTextsFailTheRead) {
  EXPECT_THROW(read(R"({"userlist": [9]})"), tixo::RecordError);
  EXPECT_THROW(read(R"({"roomlist": ["501", null]})"), tixo::RecordError);
}

TEST_F(ReceiversTest, StoredFormKeepsCodesOnly) {
  const BoxReciversObject r = read(R"({"roomlist": ["501"], "userlist": ["9", "404"], "groupcode": "3"})");
  const Json out = r.toJson();
  EXPECT_EQ(text(out), R"({"groupcode":"3","boxcode":"88","userlist":["9","404"],"roomlist":["501"]})");
  const Doc again(text(out));
  EXPECT_EQ(text(BoxReciversObject::fromJson(QStringLiteral("88"), again.root()).toJson()), text(out));
}

TEST_F(ReceiversTest, TargetChatDataSkipsRoomsThatAreGone) {
  BoxReciversObject r(box_test::kGroup, QStringLiteral("88"));
  r.roomCodeList = {"502", "777", "501", "502"};
  const QList<VekoChatDataPtr> chats = r.getTargetChatDataList();
  ASSERT_EQ(chats.size(), 2);
  EXPECT_EQ(chats[0]->storedRoomInfo()->roomCode, "502");
  EXPECT_EQ(chats[1]->storedRoomInfo()->roomCode, "501");
  EXPECT_TRUE(r.roomList.isEmpty());  // nothing stored
  r.roomCodeList.clear();
  EXPECT_TRUE(r.getTargetChatDataList().isEmpty());
}

TEST_F(ReceiversTest, TargetUsersFromTheCodes) {
  BoxReciversObject r(box_test::kGroup, QStringLiteral("88"));
  r.userCodeList = {"9", "9", "0", "11"};
  EXPECT_EQ(codesOf(r.getTargetUserList()), QStringList({"9", "11"}));
  EXPECT_EQ(codesOf(r.userList), QStringList({"9", "11"}));
  EXPECT_EQ(r.userCodeList, QStringList({"9", "9", "0", "11"}));
}

TEST_F(ReceiversTest, TargetUsersFromThePooledAnswersWhenNoCodesAreHeld) {
  answerPool_ << answer("1", "88", "9", "DONE") << answer("2", "88", "11", "READ")
              << answer("3", "88", "9", "WORKING") << answer("4", "89", "11", "DONE");
  auto deleted = answer("5", "88", "11", "DONE");
  deleted->delYn = QStringLiteral("Y");
  answerPool_ << deleted;
  BoxReciversObject r(box_test::kGroup, QStringLiteral("88"));
  EXPECT_EQ(codesOf(r.getTargetUserList()), QStringList({"9", "11", "9"}));
  EXPECT_EQ(r.userCodeList, QStringList({"9", "11", "9"}));
}

TEST_F(ReceiversTest, NoCodesAndNoAnswersGiveNobody) {
  BoxReciversObject r(box_test::kGroup, QStringLiteral("88"));
  EXPECT_TRUE(r.getTargetUserList().isEmpty());
  EXPECT_TRUE(r.userCodeList.isEmpty());
}

// --- background file ---

QString thumbnailAddress(const char* hash) {
  return tixo::api::apiUrl(QStringLiteral("getimage")).toString() + QStringLiteral("?type=pdf_thumb&code=") +
         QString::fromLatin1(hash);
}

BoxCanvasObject readCanvas(const char* t) {
  const Doc d(t);
  return BoxCanvasObject::fromJson(d.root());
}

const char* const kCanvas =
    R"({"content_type": "DOCUMENT", "hashcode": "ab12cd", "filename": "가정통신문.pdf",
  "extension": ".pdf", "identifier": "id-77", "filesize": 204800, "tags": ["통신문", "5월"]})";

TEST(BoxCanvas, PdfWithHashGetsItsThumbnail) {
  const BoxCanvasObject c = readCanvas(kCanvas);
  EXPECT_EQ(c.content_type, "DOCUMENT");
  EXPECT_EQ(c.hashcode, QStringLiteral("ab12cd"));
  EXPECT_EQ(c.filename, QStringLiteral("가정통신문.pdf"));
  EXPECT_EQ(c.filesize, 204800);
  EXPECT_EQ(c.tags, QStringList({"통신문", "5월"}));
  ASSERT_TRUE(c.thumbnail);
  EXPECT_EQ(*c.thumbnail, thumbnailAddress("ab12cd"));
  EXPECT_TRUE(c.thumbnail->startsWith(QStringLiteral("https://")));
  EXPECT_TRUE(c.thumbnail->endsWith(QStringLiteral("/getimage?type=pdf_thumb&code=ab12cd")));
}

TEST(BoxCanvas, ThumbnailOnlyForPdfWithHash) {
  const struct {
    const char* json;
    bool thumbnail;
  } cases[] = {
      {R"({"content_type": "DOCUMENT", "extension": ".PDF", "hashcode": "h"})", true},
      {R"({"content_type": "DOCUMENT", "extension": ".Pdf", "hashcode": "h"})", true},
      {R"({"content_type": "DOCUMENT", "extension": "pdf", "hashcode": "h"})", false},
      {R"({"content_type": "DOCUMENT", "extension": ".png", "hashcode": "h"})", false},
      {R"({"content_type": "DOCUMENT", "extension": ".pdf", "hashcode": null})", false},
      {R"({"content_type": "DOCUMENT", "extension": ".pdf"})", false},
      {R"({"content_type": "DOCUMENT", "hashcode": "h"})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(readCanvas(c.json).thumbnail.has_value(), c.thumbnail) << c.json;
}

TEST(BoxCanvas, StoredFormKeepsSevenFieldsWithoutTheThumbnail) {
  const BoxCanvasObject c = readCanvas(kCanvas);
  const Json out = c.toJson();
  EXPECT_EQ(box_test::keysOf(out), (std::vector<std::string>{"content_type", "hashcode", "filename",
                                                             "extension", "identifier", "filesize", "tags"}));
  const BoxCanvasObject back = BoxCanvasObject::fromJson(out);
  EXPECT_EQ(text(back.toJson()), text(out));
  EXPECT_EQ(back.thumbnail, c.thumbnail);
}

TEST(BoxCanvas, AbsentFieldsWriteAsNull) {
  const BoxCanvasObject c = readCanvas(R"({"content_type": "DOCUMENT", "tags": null})");
  EXPECT_EQ(
      text(c.toJson()),
      R"({"content_type":"DOCUMENT","hashcode":null,"filename":null,"extension":null,"identifier":null,"filesize":null,"tags":[]})");
}

TEST(BoxCanvas, MalformedCanvasesFail) {
  for (const char* t :
       {R"({})", R"({"content_type": null})", R"({"content_type": 1})",
        R"({"content_type": "DOCUMENT", "hashcode": 12})",
        R"({"content_type": "DOCUMENT", "filename": true})",
        R"({"content_type": "DOCUMENT", "filesize": "204800"})",
        R"({"content_type": "DOCUMENT", "filesize": 1.5})", R"({"content_type": "DOCUMENT", "tags": "a"})",
        R"({"content_type": "DOCUMENT", "tags": [1]})", R"([])"}) {
    EXPECT_THROW(readCanvas(t), tixo::RecordError) << t;
  }
}

// --- approval state ---

const char* const kApprovalInfo = R"({"approval": ["12", "UNDEFINED"], "forward": ["30"],
  "approval_count": 2, "approval_order": 1, "approval_status": "WORKING",
  "approval_order_usercode": "UNDEFINED", "requset_user_response": 0, "this_user_response": 2,
  "this_user_response_status": "DONE", "isapprovaltarget": true, "isforwardtarget": false})";

TEST(BoxApprovalInfo, RoundTripKeepsElevenKeysInOrder) {
  const Doc d(kApprovalInfo);
  const ApprovalInfo a = ApprovalInfo::fromJson(d.root());
  EXPECT_EQ(a.approval, QStringList({"12", "UNDEFINED"}));
  EXPECT_EQ(a.approval_order, 1);
  EXPECT_EQ(a.approval_order_usercode, QStringLiteral("UNDEFINED"));
  EXPECT_EQ(a.requset_user_response, 0);
  EXPECT_TRUE(a.isapprovaltarget);
  const Json out = a.toJson();
  EXPECT_EQ(
      box_test::keysOf(out),
      (std::vector<std::string>{"approval", "forward", "approval_count", "approval_order", "approval_status",
                                "approval_order_usercode", "requset_user_response", "this_user_response",
                                "this_user_response_status", "isapprovaltarget", "isforwardtarget"}));
  EXPECT_EQ(out, json(kApprovalInfo));
}

TEST(BoxApprovalInfo, OnlyTheTurnHolderMayBeNull) {
  Json m = json(kApprovalInfo);
  m["approval_order_usercode"] = nullptr;
  EXPECT_FALSE(ApprovalInfo::fromJson(m).approval_order_usercode);
  m.erase("approval_order_usercode");
  EXPECT_FALSE(ApprovalInfo::fromJson(m).approval_order_usercode);

  const struct {
    const char* key;
    const char* value;  // nullptr: removed
  } cases[] = {{"approval", nullptr},
               {"forward", "null"},
               {"approval", R"("[]")"},
               {"approval", "[1]"},
               {"approval_count", "2.0"},
               {"approval_order", R"("1")"},
               {"approval_status", "null"},
               {"approval_order_usercode", "12"},
               {"requset_user_response", nullptr},
               {"this_user_response", "true"},
               {"this_user_response_status", "0"},
               {"isapprovaltarget", "1"},
               {"isforwardtarget", nullptr}};
  for (const auto& c : cases) {
    Json bad = json(kApprovalInfo);
    if (c.value)
      bad[c.key] = json(c.value);
    else
      bad.erase(c.key);
    EXPECT_THROW(ApprovalInfo::fromJson(bad), tixo::RecordError) << c.key;
  }
}

}  // namespace
