// The box answer record: lists given as JSON or as JSON text, codes in text
// form, dates read to local time and written as UTC, the in-place merge,
// copies, page sketches and the empty answer.

#include "box_test_support.h"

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

// The base record for most tests here; withKey changes one key of it at a time. Its mixed forms
// are deliberate: usercode is a number among text codes, one sketch entry has no images, one
// pageindex is text, and only insertdate carries a zone. The size, page and date checks below all
// count on these values.
const char* const kAnswer = R"({
  "rescode": "3001", "groupcode": "3", "sendercode": "12", "boxcode": "88", "usercode": 9,
  "response": [
    {"pageindex": 1, "index": 0, "parentindex": -1, "name": "성명", "value": "김민수"},
    {"pageindex": 1, "index": 1, "parentindex": -1, "name": "참석", "value": null},
    {"pageindex": 1, "index": 2, "parentindex": 1, "name": "", "value": true}
  ],
  "tcomment": "잘 했어요",
  "sketch": [
    {"usercode": "12", "content_data": [
      {"pageindex": 1, "content_type": "IMAGE", "filename": "s1.png", "extension": "PNG", "filesize": 10, "imagesize": "2048x2896"},
      {"pageindex": 2, "content_type": "IMAGE", "filename": "s2.png", "extension": "PNG", "filesize": 11, "imagesize": "2048x2896"}]},
    {"usercode": "9", "content_data": []},
    {"usercode": "30", "content_data": [
      {"pageindex": "1", "content_type": "IMAGE", "filename": "t1.png", "extension": "PNG", "filesize": 12, "imagesize": "2048x2896"}]}
  ],
  "status": "DONE",
  "insertdate": "2024-05-01T00:00:00Z",
  "moditydate": "2024-05-01 09:30:15.250",
  "del_yn": "N"
})";

// Doc is a named local so that the parsed document outlives the fromJson call reading its root.
// Errors from fromJson pass straight through, which MapsThatCannotBeRead relies on.
BoxUserResponsePtr read(const std::string& t) {
  const Doc d(t);
  return BoxUserResponse::fromJson(d.root());
}

// The value is JSON source, not plain text: "null" stores a JSON null, while a string needs its
// own quotes, as in R"("REJECT")". A null pointer removes the key altogether.
std::string withKey(const char* key, const char* value) {
  Json m = json(kAnswer);
  if (value)
    m[key] = json(value);
  else
    m.erase(key);
  return text(m);
}

TEST(BoxAnswerRead, EveryField) {
  const BoxUserResponsePtr r = read(kAnswer);
  EXPECT_EQ(r->resCode, "3001");
  EXPECT_EQ(r->groupCode, "3");
  EXPECT_EQ(r->senderCode, "12");
  EXPECT_EQ(r->boxCode, "88");
  EXPECT_EQ(r->userCode, "9");  // a number becomes its digits
  ASSERT_EQ(r->response.size(), 3);
  EXPECT_EQ(r->response[0]["value"], Json("김민수"));
  EXPECT_EQ(r->tComment, "잘 했어요");
  EXPECT_EQ(r->sketch.size(), 3);
  EXPECT_EQ(r->status, "DONE");
  EXPECT_EQ(r->delYn, "N");
  // A zoned date is converted; a zone-less one is local time (Seoul).
  EXPECT_FALSE(r->insertDate.isUtc());
  // Midnight UTC plus nine hours gives 09:00, so this holds only where the local zone is nine
  // hours ahead of UTC.
  EXPECT_EQ(r->insertDate.toString(), "2024-05-01 09:00:00.000");
  EXPECT_EQ(r->modifyDate.toString(), "2024-05-01 09:30:15.250");
  // The parent link is not part of the JSON; it stays empty until setParentBox, getParent or
  // getCopiedParent sets it.
  EXPECT_FALSE(r->parentBox());
}

// Empty text, null and a missing key all read as an empty list. Both lists in kAnswer have three
// entries, so a size of 0, 1 or 2 shows that the replaced value was really read.
TEST(BoxAnswerRead, ListsAsJsonTextAndTheirEmptyForms) {
  const struct {
    const char* key;
    const char* value;  // nullptr: removed
    int size;
  } cases[] = {
      {"response", R"("")", 0},
      {"response", "null", 0},
      {"response", nullptr, 0},
      {"response", R"("[{\"index\": 0, \"value\": \"a\"}, {\"index\": 1}]")", 2},
      {"sketch", R"("[]")", 0},
      {"sketch", "[]", 0},
      {"sketch", R"("[{\"usercode\": \"1\", \"content_data\": []}]")", 1},
  };
  for (const auto& c : cases) {
    const BoxUserResponsePtr r = read(withKey(c.key, c.value));
    const auto& list = std::string(c.key) == "response" ? r->response : r->sketch;
    EXPECT_EQ(list.size(), c.size) << c.key << " = " << (c.value ? c.value : "missing");
  }
  // The text form reads like the list itself.
  const BoxUserResponsePtr asText = read(withKey("response", R"("[{\"index\": 0, \"value\": \"a\"}]")"));
  EXPECT_EQ(text(asText->response[0]), R"({"index":0,"value":"a"})");
}

TEST(BoxAnswerRead, CommentAndCodesInTextForm) {
  EXPECT_EQ(read(withKey("tcomment", nullptr))->tComment, "");
  EXPECT_EQ(read(withKey("tcomment", "null"))->tComment, "");
  EXPECT_EQ(read(withKey("tcomment", "5"))->tComment, "5");
  EXPECT_EQ(read(withKey("rescode", "3001"))->resCode, "3001");
  // A missing code reads as the word null, while a missing comment reads as an empty string.
  EXPECT_EQ(read(withKey("boxcode", nullptr))->boxCode, "null");
}

// Each row spoils one key of a record that otherwise reads. Status and both dates are required,
// unlike the comment. A list given as text must parse to a list, so "{}" fails although it is
// valid JSON, and the entries must be objects, which rules out [1, 2] and ["a"].
TEST(BoxAnswerRead, MapsThatCannotBeRead) {
  const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"status", nullptr},
      {"status", "null"},
      {"status", "1"},
      {"insertdate", nullptr},
      {"insertdate", R"("어제")"},
      {"moditydate", "1714521600"},
      {"moditydate", R"("")"},
      {"response", R"("not json")"},
      {"response", R"("{}")"},
      {"response", "{}"},
      {"response", "[1, 2]"},
      {"sketch", R"(["a"])"},
      {"sketch", "5"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(read(withKey(c.key, c.value)), tixo::RecordError)
        << c.key << " = " << (c.value ? c.value : "missing");
  }
}

TEST(BoxAnswerWrite, StoredFormAndRoundTrip) {
  const BoxUserResponsePtr r = read(kAnswer);
  const Json out = r->toJson();
  // Comparing whole vectors fixes the order of the keys as well as their names.
  EXPECT_EQ(box_test::keysOf(out),
            (std::vector<std::string>{"rescode", "groupcode", "sendercode", "boxcode", "usercode", "response",
                                      "tcomment", "sketch", "status", "insertdate", "moditydate", "del_yn"}));
  EXPECT_EQ(out["insertdate"], Json("2024-05-01 00:00:00.000Z"));
  // The input 09:30:15.250 had no zone and was taken as local time; nine hours less gives
  // 00:30:15.250Z.
  EXPECT_EQ(out["moditydate"], Json("2024-05-01 00:30:15.250Z"));
  EXPECT_TRUE(out["response"].is_array());
  const BoxUserResponsePtr back = BoxUserResponse::fromJson(out);
  // Writing a second time gives the same text, so one pass through toJson settles the mixed input
  // forms, such as usercode 9 becoming "9".
  EXPECT_EQ(text(back->toJson()), text(out));
  EXPECT_EQ(back->userCode, "9");
  EXPECT_EQ(back->modifyDate, r->modifyDate);
  // The stored text ends in Z, yet reading it converts back to local time, so the dates compare
  // equal without the record turning to UTC.
  EXPECT_FALSE(back->modifyDate.isUtc());
}

// Milliseconds are written even when they are zero, as in 00:00:00.000Z above. The extra 123
// microseconds lengthen the fraction from .250 to .250123.
TEST(BoxAnswerWrite, MicrosecondsAppearOnlyWhenNotZero) {
  const BoxUserResponsePtr r = read(withKey("moditydate", R"("2024-05-01T00:30:15.250123Z")"));
  EXPECT_EQ(r->toJson()["moditydate"], Json("2024-05-01 00:30:15.250123Z"));
}

// getSketchData turns the nested entries into a flat list: one item per image on the page, pairing
// the drawer's usercode with the image under sketch_information. Items keep the order of the
// sketch list, so user 12 comes before user 30.
TEST(BoxAnswerSketch, DrawingsOfOnePage) {
  const BoxUserResponsePtr r = read(kAnswer);
  const QList<Json> page1 = r->getSketchData(1);
  ASSERT_EQ(page1.size(), 2);  // the entry with no images gives nothing
  EXPECT_EQ(page1[0]["usercode"], Json("12"));
  EXPECT_EQ(page1[0]["sketch_information"]["filename"], Json("s1.png"));
  EXPECT_EQ(page1[1]["usercode"], Json("30"));  // "1" as text matches page 1
  EXPECT_EQ(page1[1]["sketch_information"]["filename"], Json("t1.png"));
  const QList<Json> page2 = r->getSketchData(2);
  ASSERT_EQ(page2.size(), 1);
  EXPECT_EQ(page2[0]["sketch_information"]["filename"], Json("s2.png"));
  EXPECT_TRUE(r->getSketchData(3).isEmpty());
}

// A missing content_data and a null one are accepted when reading and add nothing to the lookup,
// so neither call throws.
TEST(BoxAnswerSketch, EntriesWithoutImagesAreSkipped) {
  const BoxUserResponsePtr r =
      read(withKey("sketch", R"([{"usercode": "1"}, {"usercode": "2", "content_data": null}])"));
  EXPECT_TRUE(r->getSketchData(1).isEmpty());
}

TEST_F(BoxTest, ResetMakesAnEmptyAnswerNow) {
  // The user code comes before the box code in the arguments, so "9" is the user and "88" the box.
  // Both are plain text and a swap would compile.
  const BoxUserResponsePtr r = BoxUserResponse::reset("r1", "3", "12", "9", "88");
  EXPECT_EQ(r->resCode, "r1");
  EXPECT_EQ(r->groupCode, "3");
  EXPECT_EQ(r->senderCode, "12");
  EXPECT_EQ(r->userCode, "9");
  EXPECT_EQ(r->boxCode, "88");
  EXPECT_EQ(r->status, "");  // not "UNREAD"
  EXPECT_EQ(r->tComment, "");
  EXPECT_EQ(r->delYn, "N");
  EXPECT_TRUE(r->response.isEmpty());
  EXPECT_TRUE(r->sketch.isEmpty());
  // A fixed expectation for the current time works only because the BoxTest fixture holds the
  // clock still.
  EXPECT_EQ(r->insertDate.toString(), "2024-05-01 09:00:00.000");
  EXPECT_EQ(r->modifyDate, r->insertDate);
  EXPECT_FALSE(r->parentBox());
}

TEST_F(BoxTest, SetDataKeepsTheIdentityAndTheParentLink) {
  const BoxUserResponsePtr held = read(kAnswer);
  auto parent = std::make_shared<BoxMain>();
  held->setParentBox(parent);
  BoxUserResponsePtr fresh = read(withKey("status", R"("REJECT")"));
  fresh->resCode = "other";
  fresh->boxCode = "other";
  fresh->userCode = "10";
  fresh->tComment = "다시";
  // Emptying the new list checks that setData replaces the held list, even with nothing, instead
  // of adding to it.
  fresh->response.clear();
  held->setData(*fresh);
  EXPECT_EQ(held->resCode, "3001");
  EXPECT_EQ(held->boxCode, "88");
  EXPECT_EQ(held->userCode, "10");
  EXPECT_EQ(held->status, "REJECT");
  EXPECT_EQ(held->tComment, "다시");
  EXPECT_TRUE(held->response.isEmpty());
  // The fresh record has no parent, and taking its data must not clear the link of the held one.
  EXPECT_EQ(held->parentBox(), parent);
}

TEST_F(BoxTest, CopyWithCommentIsANewRecordWithTheSameLink) {
  const BoxUserResponsePtr r = read(kAnswer);
  auto parent = std::make_shared<BoxMain>();
  r->setParentBox(parent);
  // Only the comment differs in the copy. The parent is shared, not copied, so both records point
  // to the same box.
  const BoxUserResponsePtr c = r->copyWith(QStringLiteral("수정 필요"));
  EXPECT_NE(c.get(), r.get());
  EXPECT_EQ(c->tComment, "수정 필요");
  EXPECT_EQ(r->tComment, "잘 했어요");
  EXPECT_EQ(c->resCode, r->resCode);
  EXPECT_EQ(c->response.size(), r->response.size());
  EXPECT_EQ(c->parentBox(), parent);
}

// --- the parent box, looked up in the box pool ---

BoxMainPtr messageBox(const QString& code) {
  // reset leaves the code to be set by hand, and the code is what the parent lookup matches.
  BoxMainPtr b = BoxMain::reset(box_test::kGroup, QStringLiteral("12"));
  b->boxCode = code;
  b->type = QStringLiteral("BOXMESSAGE");
  b->title = QStringLiteral("현장체험학습 신청서");
  return b;
}

TEST_F(BoxTest, GetParentLinksThePooledBox) {
  const BoxMainPtr pooled = messageBox("88");
  // Box 87 stands first so that a lookup taking the first pooled box would fail.
  boxPool_ << messageBox("87") << pooled;
  const BoxUserResponsePtr r = answer("1", "88", "9", "DONE");
  // getParent both returns the pooled box and stores it as the link, which the next check reads.
  EXPECT_EQ(r->getParent(), pooled);
  EXPECT_EQ(r->parentBox(), pooled);
}

TEST_F(BoxTest, GetParentWithoutPooledBoxKeepsTheOldLink) {
  const BoxUserResponsePtr r = answer("1", "88", "9", "DONE");
  EXPECT_FALSE(r->getParent());
  auto earlier = messageBox("88");
  r->setParentBox(earlier);
  EXPECT_EQ(r->getParent(), earlier);
  // Without a pooled box there is nothing to copy: getCopiedParent does not fall back to the
  // earlier link as getParent does, and it leaves that link in place.
  EXPECT_FALSE(r->getCopiedParent());
  EXPECT_EQ(r->parentBox(), earlier);
}

TEST_F(BoxTest, CopiedParentIsAPrivateCopyWithItsAnswers) {
  const BoxMainPtr pooled = messageBox("88");
  pooled->contents << json(R"({"index": 0, "value": null})");
  boxPool_ << pooled;
  const BoxUserResponsePtr r = answer("1", "88", "9", "DONE");
  // The second answer belongs to box 89, so the copy may gather only the first one.
  answerPool_ << r << answer("2", "89", "9", "DONE");
  const BoxMainPtr copy = r->getCopiedParent();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), pooled.get());
  EXPECT_EQ(copy->title, pooled->title);
  ASSERT_EQ(copy->responseList.size(), 1);
  // The copy's list holds the very same answer object, not a duplicate. The box is private to the
  // caller, its answers are not.
  EXPECT_EQ(copy->responseList[0], r);
  EXPECT_EQ(r->parentBox(), copy);
  // Values written into the copy stay there.
  copy->contents[0]["value"] = "채움";
  EXPECT_TRUE(pooled->contents[0]["value"].is_null());
  EXPECT_TRUE(pooled->responseList.isEmpty());
}

}  // namespace
