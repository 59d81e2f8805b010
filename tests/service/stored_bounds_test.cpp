// What localservice keeps it can read back cheaply: a box's properties and
// the other JSON texts a family keeps (a message's attachment lists, a
// reaction's information, a meal's photos) are refused (400) past the kept
// texts' bounds (a quarter of a MiB of text, 4 MiB built, 16 levels) when
// they are stored, the 9.6 KB updatebox of 10 MB of "[" among them; the
// honest texts beside them are stored as before. A box stored before the
// bounds held reads as damaged in its own entry, and the other boxes of its
// list still come back, to the client too.

#include "api/gzip.h"
#include "api/http_box_helper.h"
#include "box/model/model_box_main.h"
#include "demo_school_support.h"
#include "state_writer.h"

#include <gtest/gtest.h>

namespace accounts_service_test {
namespace {

using tixo::test::FetchResult;

// Properties as the client writes them, with these receivers and approvers.
std::string propertiesOf(const QStringList& receivers, const QStringList& approvers) {
  Json users = Json::array();
  for (const QString& r : receivers) users.push_back(r.toStdString());
  Json sequence = Json::array();
  for (const QString& a : approvers) sequence.push_back(a.toStdString());
  return Json{
      {"receivers", {{"groupcode", "1"}, {"boxcode", "0"}, {"userlist", users}, {"roomlist", Json::array()}}},
      {"approvalsequence",
       {{"hasapproval", !approvers.isEmpty()}, {"approvalseq", sequence}, {"forwardseq", Json::array()}}}}
      .dump();
}

// An object nested `levels` deep.
std::string nested(int levels) {
  std::string text;
  for (int i = 1; i < levels; ++i) text += "{\"a\":";
  text += "{}";
  for (int i = 1; i < levels; ++i) text += "}";
  return text;
}

QStringList codes(int count, const QString& stem) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << stem + QString::number(i).rightJustified(5, '0');
  return out;
}

class StoredBounds : public DemoSchoolTest {
 public:
  // A box message of the teacher to the first student, with these properties.
  FetchResult sendBox(const std::string& properties) {
    return form(QStringLiteral("setboxmessage"), {{"groupcode", group},
                                                  {"usercode", teacher},
                                                  {"boxcode", "temporary_boxcode_81"},
                                                  {"type", "BOXMESSAGE"},
                                                  {"title", QStringLiteral("가정통신문")},
                                                  {"tags", "[]"},
                                                  {"desc", ""},
                                                  {"contents", "[]"},
                                                  {"options", "[]"},
                                                  {"canvas", ""},
                                                  {"status", ""},
                                                  {"del_yn", "N"},
                                                  {"properties", QString::fromStdString(properties)},
                                                  {"receivers", "[\"" + student1 + "\"]"},
                                                  {"formboxresponse", ""}});
  }
  static QString codeOf(const FetchResult& r) {
    const Json answer = Json::parse(r.body.toStdString(), nullptr, false);
    return answer.is_array() && !answer.empty() ? QString::fromStdString(answer[0].value("code", ""))
                                                : QString();
  }
  // The owner's change of the box's properties, gzipped as the client
  // sends it.
  FetchResult changeProperties(const QString& box, const std::string& properties) {
    const Json body = Json::array({Json{
        {"res",
         {{"editor", teacher.toStdString()}, {"boxcode", box.toStdString()}, {"properties", properties}}}}});
    return post(QStringLiteral("updatebox"), tixo::api::gzipCompress(QByteArray::fromStdString(body.dump())),
                "application/json");
  }
  QString storedProperties(const QString& box) {
    return value("SELECT json_extract(data, '$.properties') FROM boxes WHERE boxcode = ?1", {box})
        .value_or(QStringLiteral("-"));
  }
  Json ownBoxes() {
    const FetchResult r = json(
        QStringLiteral("getboxGzip"),
        Json{{"groupcode", group.toStdString()}, {"usercode", teacher.toStdString()}, {"modifydate", ""}});
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    return Json::parse(r.body.toStdString(), nullptr, false);
  }
};

TEST_F(StoredBounds, KeptTextsPastTheirBoundsAreRefusedAndHonestOnesStored) {
  actAs(teacher);
  const QString box = codeOf(sendBox(propertiesOf({student1}, {})));
  ASSERT_FALSE(box.isEmpty());
  const std::string brackets(10'000'000, '[');
  struct Case {
    const char* what;
    std::string properties;
    bool stored;
  };
  const Case cases[] = {
      {"10 MB of \"[\"", brackets, false},
      {"300 KiB of receivers", propertiesOf(codes(30000, QStringLiteral("1")), {}), false},
      {"60,000 approvers of one digit (within the text, past 4 MiB built)",
       propertiesOf({}, QStringList(60000, QStringLiteral("1"))), false},
      {"seventeen levels", nested(17), false},
      {"a list", "[]", false},
      {"the receivers of a school of 5,000 with ten-digit codes",
       propertiesOf(codes(5000, QStringLiteral("10000")), {teacher}), true},
      {"sixteen levels", nested(16), true},
      {"the demo's own", propertiesOf({student1, student2}, {teacher, QStringLiteral("UNDEFINED")}), true},
  };
  for (const Case& c : cases) {
    const FetchResult sent = sendBox(c.properties);
    EXPECT_EQ(sent.status, c.stored ? 200 : 400) << c.what << ": " << sent.body.left(200).toStdString();
    const FetchResult changed = changeProperties(box, c.properties);
    EXPECT_EQ(changed.status, c.stored ? 200 : 400) << c.what << ": " << changed.body.left(200).toStdString();
    if (c.stored) {
      // Stored as the service writes JSON, and read back the same; a sent
      // box's receivers name the stored box.
      const Json expected = Json::parse(c.properties, nullptr, false);
      EXPECT_EQ(Json::parse(storedProperties(box).toStdString(), nullptr, false), expected) << c.what;
      Json sentExpected = expected;
      if (sentExpected.contains("receivers"))
        sentExpected["receivers"]["boxcode"] = codeOf(sent).toStdString();
      EXPECT_EQ(Json::parse(storedProperties(codeOf(sent)).toStdString(), nullptr, false), sentExpected)
          << c.what;
    } else {
      EXPECT_TRUE(codeOf(sent).isEmpty()) << c.what;
    }
  }
  // The 10 MB of "[" arrive in under ten kilobytes.
  const Json body = Json::array({Json{{"res", {{"boxcode", box.toStdString()}, {"properties", brackets}}}}});
  EXPECT_LT(tixo::api::gzipCompress(QByteArray::fromStdString(body.dump())).size(), 10 * 1024);
}

TEST_F(StoredBounds, TheOtherKeptTextsAreBoundedToo) {
  actAs(teacher);
  const QString message =
      value("SELECT msgcode FROM chat_messages WHERE roomcode = ?1 ORDER BY msgcode DESC LIMIT 1",
            {classRoom})
          .value_or(QString());
  ASSERT_FALSE(message.isEmpty());
  const QString big = QString::fromStdString(Json(std::vector<std::string>(30000, "photo_0001.jpg")).dump());
  const QString deep = QString::fromStdString("[" + nested(16) + "]");
  const QString honest = QStringLiteral(R"([{"content_type":"IMAGE","filename":"lunch.jpg"}])");
  using Send = FetchResult (*)(StoredBounds&, const QString& message, const QString& text);
  struct Surface {
    const char* what;
    Send send;
    QString honest;
  };
  const Surface surfaces[] = {
      {"a message's attached images",
       [](StoredBounds& t, const QString&, const QString& text) {
         return t.form(QStringLiteral("setchatonly"), {{"tempcode", "temporary_code_81"},
                                                       {"boxcode", ""},
                                                       {"parentcode", ""},
                                                       {"message", QStringLiteral("급식 사진")},
                                                       {"usercode", t.teacher},
                                                       {"roomcode", t.classRoom},
                                                       {"private", "0"},
                                                       {"linkdatas", ""},
                                                       {"attachedimages", text},
                                                       {"content_type", ""},
                                                       {"attachedfiles", ""}});
       },
       honest},
      {"a reaction's information",
       [](StoredBounds& t, const QString& msg, const QString& text) {
         return t.form(QStringLiteral("setemotion"), {{"method", "insert"},
                                                      {"usercode", t.teacher},
                                                      {"parenttype", "MSG"},
                                                      {"parentcode", msg},
                                                      {"origincode", t.classRoom},
                                                      {"emotioninfo", text},
                                                      {"emotioncode", ""},
                                                      {"del_yn", "N"}});
       },
       QStringLiteral(R"([{"expression":"👍"}])")},
      {"a meal's photos",
       [](StoredBounds& t, const QString&, const QString& text) {
         return t.form(QStringLiteral("set_meal_article"), {{"method", "modify"},
                                                            {"editor", t.teacher},
                                                            {"usercode", t.teacher},
                                                            {"articlecode", ""},
                                                            {"groupcode", t.group},
                                                            {"mealcode", "202403041"},
                                                            {"description", ""},
                                                            {"override_images", text},
                                                            {"state", "Y"}});
       },
       honest},
  };
  for (const Surface& s : surfaces) {
    for (const QString& past : {big, deep}) {
      const FetchResult refused = s.send(*this, message, past);
      EXPECT_EQ(refused.status, 400) << s.what << ": " << refused.body.left(200).toStdString();
    }
    const FetchResult stored = s.send(*this, message, s.honest);
    EXPECT_EQ(stored.status, 200) << s.what << ": " << stored.body.left(200).toStdString();
  }
}

// Boxes stored before the bounds held: properties of 10 MB of "[", a
// record past the records' bound, a record that is no JSON. Each reads as
// its own damaged entry (its codes, "damaged"), the honest boxes of the same
// list come back whole, the client passes over the damaged ones, and the
// answers to such a box are still read, by its owner.
TEST_F(StoredBounds, ABoxStoredPastTheBoundsReadsAsDamagedInItsOwnEntry) {
  actAs(teacher);
  const QString honest = codeOf(sendBox(propertiesOf({student1}, {})));
  QStringList damaged;
  for (int i = 0; i < 3; ++i) damaged << codeOf(sendBox(propertiesOf({student1}, {})));
  ASSERT_FALSE(honest.isEmpty() || damaged.contains(QString()));
  tixo::test::StateWriter writer(data_.path());
  ASSERT_TRUE(writer.run("UPDATE boxes SET data = json_set(data, '$.properties', ?1) WHERE boxcode = ?2",
                         {QString(10'000'000, QLatin1Char('[')), damaged[0]}));
  ASSERT_TRUE(writer.run("UPDATE boxes SET data = json_set(data, '$.desc', ?1) WHERE boxcode = ?2",
                         {QString(9 << 20, QLatin1Char('d')), damaged[1]}));
  ASSERT_TRUE(writer.run("UPDATE boxes SET data = ?1 WHERE boxcode = ?2", {"{\"boxcode\": \"", damaged[2]}));

  const Json list = ownBoxes();
  ASSERT_TRUE(list.is_array());
  const std::string held =
      value("SELECT count(*) FROM boxes WHERE usercode = ?1", {teacher}).value_or("0").toStdString();
  EXPECT_EQ(std::to_string(list.size()), held);
  int wholes = 0;
  for (const Json& entry : list) {
    const QString code = QString::fromStdString(entry.value("boxcode", ""));
    if (damaged.contains(code)) {
      EXPECT_EQ(entry.value("damaged", false), true) << code.toStdString();
      EXPECT_EQ(entry.value("usercode", ""), teacher.toStdString());
      EXPECT_FALSE(entry.contains("title")) << code.toStdString();
      EXPECT_FALSE(entry.contains("properties")) << code.toStdString();
    } else {
      EXPECT_FALSE(entry.contains("damaged")) << code.toStdString();
      EXPECT_TRUE(entry.contains("title")) << code.toStdString();
      ++wholes;
    }
  }
  EXPECT_EQ(wholes + 3, int(list.size()));

  // The client's read of the same list passes over the damaged entries.
  tixo::api::HttpBoxHelper helper;
  const QList<BoxMainPtr> boxes = run(helper.getBox(group, teacher, std::nullopt));
  EXPECT_EQ(boxes.size(), wholes);
  bool found = false;
  for (const BoxMainPtr& b : boxes) {
    EXPECT_FALSE(damaged.contains(b->boxCode)) << b->boxCode.toStdString();
    found = found || b->boxCode == honest;
  }
  EXPECT_TRUE(found);

  // The owner still reads the answers to each; the receiver's waits there.
  for (const QString& box : damaged + QStringList{honest}) {
    const FetchResult answers =
        json(QStringLiteral("getboxresponsesGzip"), Json{{"sendercode", teacher.toStdString()},
                                                         {"boxcode", box.toStdString()},
                                                         {"groupcode", group.toStdString()},
                                                         {"usercode", teacher.toStdString()},
                                                         {"modifydate", ""}});
    ASSERT_EQ(answers.status, 200) << box.toStdString();
    const Json read = Json::parse(answers.body.toStdString(), nullptr, false);
    ASSERT_TRUE(read.is_array()) << box.toStdString();
    ASSERT_EQ(read.size(), 1u) << box.toStdString();
    EXPECT_EQ(read[0].value("usercode", ""), student1.toStdString());
  }
  // A change finds nothing it could keep of a damaged box.
  const FetchResult changed = changeProperties(damaged[0], propertiesOf({student1}, {}));
  ASSERT_EQ(changed.status, 200);
  EXPECT_EQ(Json::parse(changed.body.toStdString(), nullptr, false)[0].value("result", ""), "damaged");
  EXPECT_EQ(storedProperties(damaged[0]).size(), 10'000'000);
}

// The client's send of a box whose properties the service refuses, and its
// save of a box past the records' bound, come back as failed writes, which
// the editor shows as its failure notice ("저장 실패!"); the honest ones are
// stored.
TEST_F(StoredBounds, TheClientsWritesOfARefusedBoxFail) {
  actAs(teacher);
  const UserPtr me = std::make_shared<User>();
  me->groupCode = group;
  me->userCode = teacher;
  tixo::models::model_hooks::setLoggedInUser([me] { return me; });
  tixo::api::HttpBoxHelper helper;
  struct Case {
    const char* what;
    bool send;  // else a save
    bool honest;
  };
  const Case cases[] = {
      {"an honest send", true, true},
      {"a send with 30,000 receivers", true, false},
      {"an honest save", false, true},
      {"a save of 9 MiB of description", false, false},
  };
  for (const Case& c : cases) {
    auto box = BoxMain::reset(group, teacher);
    box->boxCode = QStringLiteral("temporary_boxcode_81");
    box->type = c.send ? QStringLiteral("BOXMESSAGE") : QStringLiteral("PRIVATE");
    box->title = QStringLiteral("가정통신문");
    box->receivers.userCodeList =
        c.send && !c.honest ? codes(30000, QStringLiteral("1")) : QStringList{student1};
    if (!c.send && !c.honest) box->desc = QString(9 << 20, QLatin1Char('d'));
    const std::optional<Json> reply =
        c.send ? run(helper.setBoxMessage(box, std::nullopt)) : run(helper.saveBox(box));
    EXPECT_EQ(reply.has_value(), c.honest) << c.what;
  }
}

}  // namespace
}  // namespace accounts_service_test
