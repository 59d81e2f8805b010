// The invite code, the answer records and the check-state model.

#include "foundation/json_write.h"
#include "models/model_invitecode.h"
#include "models/model_registration.h"
#include "models/model_result.h"
#include "models/model_token.h"
#include "models/model_veko_list_card_model.h"
#include "models/record_error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tixo::Json;

// Codes come both as numbers and as texts, and two values contain a comma: groupadmin is a list
// joined by commas, while userroom is one text that has to stay whole.
const char* const kInviteCode = R"({
  "resultcode": 1, "istempuser": 2, "invitercode": 100, "usercode": "701",
  "groupcode": 57, "groupname": "한빛초등학교", "groupdesc": "", "groupadmin": "12,34",
  "invitationcode": "AB12CD", "invitationname": "김보호", "usergrade": "3",
  "userclass": "2", "usernumber": "15", "userdept": "", "userduty": "", "subject": "",
  "usertype": "3", "userroom": "3-2,학부모회", "insertdate": "2024-03-02 09:00:00", "use_yn": "Y"
})";

TEST(InviteCodeRecord, ReadsEveryKey) {
  const InviteCodePtr c = InviteCode::fromJson(Json::parse(kInviteCode));
  // Number or text in the answer, the field holds text: 1 becomes "1", and 57 becomes "57" below.
  EXPECT_EQ(c->resultcode, "1");
  EXPECT_EQ(c->istempuser, "2");
  EXPECT_EQ(c->invitercode, "100");
  EXPECT_EQ(c->groupcode, "57");
  EXPECT_EQ(c->groupadmin, QStringList({"12", "34"}));
  EXPECT_EQ(c->invitationcode, "AB12CD");
  EXPECT_EQ(c->userroom, "3-2,학부모회");
  EXPECT_EQ(c->insertdate, "2024-03-02 09:00:00");
}

TEST(InviteCodeRecord, DefaultsOfMissingKeys) {
  const InviteCodePtr c = InviteCode::fromJson(Json::parse(R"({"groupadmin": "12,34"})"));
  // Absent keys do not share one default: the type falls back to "3" and the temporary mark to
  // "0", while the other fields checked here become empty texts.
  EXPECT_EQ(c->userType, "3");
  EXPECT_EQ(c->istempuser, "0");
  EXPECT_EQ(c->resultcode, "");
  EXPECT_EQ(c->usercode, "");
  EXPECT_EQ(c->groupname, "");
  EXPECT_EQ(c->use_yn, "");
  // The admin list is the text form split at ","; an absent key is "null".
  EXPECT_EQ(InviteCode::fromJson(Json::parse("{}"))->groupadmin, QStringList({"null"}));
  EXPECT_EQ(InviteCode::fromJson(Json::parse(R"({"groupadmin": 7})"))->groupadmin, QStringList({"7"}));
}

TEST(InviteCodeRecord, WrongKindsFail) {
  // Unlike the codes, which accept numbers, these keys take a text or may be missing. A value of
  // another kind fails the whole read instead of being converted, even where the conversion would
  // be obvious, as for 123456.
  for (const char* json : {R"({"groupname": 5})", R"({"invitationcode": 123456})", R"({"usertype": 3})",
                           R"({"use_yn": true})", R"({"insertdate": []})"}) {
    EXPECT_THROW(InviteCode::fromJson(Json::parse(json)), tixo::RecordError) << json;
  }
}

TEST(InviteCodeRecord, WritesEveryKeyButTheDateAndRoundTrips) {
  const InviteCodePtr c = InviteCode::fromJson(Json::parse(kInviteCode));
  const Json j = c->toJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The vectors are compared element by element, so the order of writing is checked as well as the
  // set of keys. A new key has to be added here at the place where toJson writes it.
  const std::vector<std::string> expected = {
      "resultcode", "istempuser",     "invitercode",    "usercode",  "groupcode", "groupname",  "groupdesc",
      "groupadmin", "invitationcode", "invitationname", "usergrade", "userclass", "usernumber", "userdept",
      "userduty",   "subject",        "usertype",       "userroom",  "use_yn"};
  EXPECT_EQ(keys, expected);
  // The list {"12", "34"} is joined with "," again, which is the form fromJson splits.
  EXPECT_EQ(j["groupadmin"], "12,34");
  EXPECT_EQ(j["groupcode"], "57");
  // The second text is compared with the first output, not with the sample: the first pass has
  // already turned numbers into texts and dropped insertdate. From then on reading and writing
  // must change nothing.
  EXPECT_EQ(tixo::jsonText(InviteCode::fromJson(j)->toJson()), tixo::jsonText(j));
}

TEST(InviteCodeLists, SharedForTheProcess) {
  // The accessor hands out the list itself, so an entry pushed through one call is seen by the
  // next. It also stays after this test, and the size of 1 relies on no earlier push in the same
  // process.
  tixo::models::model_invitecode::inviteCodeListGen().push_back(
      InviteCode::fromJson(Json::parse(kInviteCode)));
  EXPECT_EQ(tixo::models::model_invitecode::inviteCodeListGen().size(), 1);
  EXPECT_TRUE(tixo::models::model_invitecode::inviteCodeList().isEmpty());
  EXPECT_TRUE(tixo::models::model_invitecode::inviteCodeListResult().isEmpty());
}

TEST(AnswerRecords, TokenKeepsTheUserCode) {
  const Token t = Token::fromJson(
      Json::parse(R"({"usercode": 700, "uuid": "u-1", "ver": null, "token": "", "voip_token": ""})"));
  EXPECT_EQ(t.usercode, "700");
  // A missing user code becomes the four-letter text "null", not an empty text, so a check for
  // emptiness does not detect it.
  EXPECT_EQ(Token::fromJson(Json::parse("{}")).usercode, "null");
  // The other keys are still checked for their kind while reading: a number or a list where a
  // token text belongs fails the read.
  EXPECT_THROW(Token::fromJson(Json::parse(R"({"usercode": "1", "apn_token": 5})")), tixo::RecordError);
  EXPECT_THROW(Token::fromJson(Json::parse(R"({"usercode": "1", "token": ["a"]})")), tixo::RecordError);
}

TEST(AnswerRecords, Registration) {
  const Registration r =
      Registration::fromJson(Json::parse(R"({"result": true, "mail": "a@b.test", "authkey": 0})"));
  EXPECT_TRUE(r.result);
  EXPECT_EQ(r.mail, "a@b.test");
  EXPECT_EQ(r.authkey, "0");
  // A null result counts as false and an empty mail is accepted, while the missing authkey turns
  // into the text "null".
  const Registration empty = Registration::fromJson(Json::parse(R"({"result": null, "mail": ""})"));
  EXPECT_FALSE(empty.result);
  EXPECT_EQ(empty.authkey, "null");
  // The mail must be present as a text, so leaving it out or sending null fails. The result is no
  // looser: the number 1 is not taken for true.
  for (const char* json :
       {R"({"result": true})", R"({"result": 1, "mail": "m"})", R"({"mail": 5})", R"({"mail": null})"}) {
    EXPECT_THROW(Registration::fromJson(Json::parse(json)), tixo::RecordError) << json;
  }
}

TEST(AnswerRecords, Result) {
  EXPECT_EQ(Result::fromJson(Json::parse(R"({"resultcode": 2, "email": "", "message": "done"})")).resultcode,
            "2");
  // Email and message are both required: the first two cases leave out one of them each, the third
  // gives the email as a number. An empty email, as above, is enough.
  for (const char* json : {R"({"resultcode": "1", "message": "m"})", R"({"resultcode": "1", "email": "e"})",
                           R"({"email": 1, "message": "m"})"}) {
    EXPECT_THROW(Result::fromJson(Json::parse(json)), tixo::RecordError) << json;
  }
}

TEST(CardModel, InitIsSilentAndUnknownKeysAreUnchecked) {
  VekoListCardModel model;
  QSignalSpy spy(&model, &VekoListCardModel::changed);
  EXPECT_FALSE(model.getCheckState(QStringLiteral("10_200")));
  model.updateCheckState(QStringLiteral("10_200"), true);
  EXPECT_EQ(spy.count(), 1);
  // Initialising sets the state back to false without the signal, so the count stays at the 1 from
  // the update. A view listening to changed is not told of it.
  model.initCheckState(QStringLiteral("10_200"));
  EXPECT_FALSE(model.getCheckState(QStringLiteral("10_200")));
  EXPECT_EQ(spy.count(), 1);
}

TEST(CardModel, BatchSkipsNullStatesAndNotifiesOnce) {
  VekoListCardModel model;
  model.updateCheckState(QStringLiteral("a"), true);
  // The spy starts after the first update, so the count below belongs to the batch alone.
  QSignalSpy spy(&model, &VekoListCardModel::changed);
  // A null state means no change: "a" keeps its true. The two entries together raise one signal.
  model.updateCheckStateBatch({{QStringLiteral("a"), std::nullopt}, {QStringLiteral("b"), true}});
  EXPECT_TRUE(model.getCheckState(QStringLiteral("a")));
  EXPECT_TRUE(model.getCheckState(QStringLiteral("b")));
  EXPECT_EQ(spy.count(), 1);
}

TEST(CardModel, KeysAndValuesPairUpLastValueWins) {
  VekoListCardModel model;
  QSignalSpy spy(&model, &VekoListCardModel::changed);
  // The pairs are applied in order: "a" becomes true, "b" false, then "a" false. Two keys remain
  // from three pairs, and one signal covers the call.
  model.updateCheckStatesByKeysAndValues({"a", "b", "a"}, {true, false, false});
  EXPECT_FALSE(model.getCheckState(QStringLiteral("a")));
  EXPECT_FALSE(model.getCheckState(QStringLiteral("b")));
  EXPECT_EQ(model.checkStates().size(), 2);
  EXPECT_EQ(spy.count(), 1);
  // The lengths are compared before anything is stored. The checks after the catch prove it: "c"
  // is not in the model and no further signal came.
  try {
    model.updateCheckStatesByKeysAndValues({"c"}, {true, false});
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("keys와 values의 길이가 같아야 합니다."));
  }
  EXPECT_FALSE(model.checkStates().contains(QStringLiteral("c")));
  EXPECT_EQ(spy.count(), 1);
}

TEST(CardModel, CardKindTexts) {
  EXPECT_EQ(tixo::models::model_veko_list_card_model::toString(VekoListCardType::groupitem),
            "VekoListCardType.groupitem");
  EXPECT_EQ(tixo::models::model_veko_list_card_model::toString(VekoListCardType::multichatitem),
            "VekoListCardType.multichatitem");
  EXPECT_EQ(tixo::models::model_veko_list_card_model::toString(VekoListCardType::selectitem),
            "VekoListCardType.selectitem");
  // Pins the number behind the name, so adding a kind before this one or reordering the kinds
  // shows up here.
  EXPECT_EQ(int(VekoListCardType::selectitem), 4);
}

}  // namespace
