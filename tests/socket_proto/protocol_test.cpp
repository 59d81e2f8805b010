// The message identity (qid), the cut of chat-notice texts and the small
// protocol words.

#include "socket_proto_support.h"

using namespace socket_test;

namespace {

// Pairs a text with the id expected for it. One number serves both entry points, so a row fails if
// the QString path and the UTF-8 path ever disagree.
struct QidCase {
  const char* text;  // UTF-8
  std::uint32_t qid;
};

// Values from an independent implementation of the one-at-a-time hash over
// UTF-16 units, low 30 bits.
const QidCase kQidCases[] = {
    {"", 1},  // the hash of nothing is 0, which is replaced by 1
    {"a", 170824770},
    {"abc", 756227931},
    {R"({"connectionCode":"mcm"})", 915893942},
    {R"({"text":"안녕하세요"})", 54114284},
    {R"({"text":"😀"})", 602006098},  // a pair of surrogates, hashed unit by unit
};

// Hashes each text twice, once decoded to a QString and once straight from its UTF-8 bytes. The
// two must agree, or a message's id would depend on the form its text was held in.
TEST(QidHash, KnownTextsOverUtf16AndUtf8) {
  for (const QidCase& c : kQidCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tixo::socket::socket_protocol::qidHash(QString::fromUtf8(c.text)), c.qid);
    EXPECT_EQ(tixo::socket::socket_protocol::qidHashUtf8(c.text), c.qid);
    // Thirty bits are kept, so an id stays below 1073741824. This checks the table itself: a
    // mistyped larger value would fail here too.
    EXPECT_LT(c.qid, 1u << 30);
  }
}

TEST(QidHash, IllFormedUtf8HashesAsTheDecoderReadsIt) {
  // The byte 0xFF cannot occur in valid UTF-8. It is joined on as a char because a literal "\xFFc"
  // would be read as one longer hex escape that swallows the c.
  const std::string bad = std::string("ab") + char(0xFF) + "c";
  EXPECT_EQ(tixo::socket::socket_protocol::qidHashUtf8(bad),
            tixo::socket::socket_protocol::qidHash(QString::fromUtf8(bad.data(), 4)));
}

TEST(QidHash, StampAddsTheHashOfTheTextLastAndKeepsAnExistingOne) {
  tixo::Json message = tixo::socket::socket_protocol::taskMessage(
      402, QStringLiteral("7"), QStringLiteral("3"), std::nullopt, {QStringLiteral("7")}, false,
      QStringLiteral("SCHEDULE"), tixo::Json::object());
  EXPECT_EQ(textOf(message),
            R"({"connectionCode":"mts","buildnumber":402,"usercode":"7","groupcode":"3","receivers":["7"],)"
            R"("issubwindow":false,"state":"online","task":{"taskcode":"SCHEDULE","data":{}}})");
  // The returned number is the hash of the text checked just above, taken before the qid member is
  // added.
  EXPECT_EQ(tixo::socket::socket_protocol::stampQid(message), 1067233696u);
  const std::string stamped = textOf(message);
  EXPECT_TRUE(stamped.ends_with(R"(},"qid":1067233696})")) << stamped;

  // A second stamp reports the hash of the text as it is now but leaves the qid.
  message["state"] = "offline";
  const std::uint32_t again = tixo::socket::socket_protocol::stampQid(message);
  EXPECT_NE(again, 1067233696u);
  EXPECT_EQ(message["qid"], 1067233696u);
}

// One row of the cut table; name goes into the failure trace, since the texts are hard to tell
// apart there.
struct CutCase {
  const char* name;
  QString text;
  QString expected;
};

TEST(ChatNoticeText, CutsAtTwentyUnitsWithoutSplittingAPair) {
  const QString emoji = QString::fromUtf8("😀");  // two UTF-16 units
  // With nineteen letters the emoji fills units 20 and 21, so a cut at 20 would keep half of it
  // and the result drops to 19 units. With eighteen it fills units 19 and 20 and stays whole.
  const QString nineteen(19, QLatin1Char('a'));
  const QString eighteen(18, QLatin1Char('a'));
  const CutCase cases[] = {
      {"shorter", QStringLiteral("안녕"), QStringLiteral("안녕")},
      {"exactly twenty", QString(20, QLatin1Char('x')), QString(20, QLatin1Char('x'))},
      {"longer", QString::fromUtf8("가나다라마바사아자차카타파하ABCDEFGHIJ"),
       QString::fromUtf8("가나다라마바사아자차카타파하ABCDEF")},
      {"pair across the cut", nineteen + emoji + QStringLiteral("b"), nineteen},
      {"pair just inside", eighteen + emoji + QStringLiteral("b"), eighteen + emoji},
      {"empty", QString(), QString()},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString cut =
        tixo::socket::socket_protocol::cutUtf16(c.text, tixo::socket::socket_protocol::kChatNoticeTextUnits);
    // The empty check comes first because back() must not be called on an empty string.
    EXPECT_EQ(cut, c.expected);
    // Whatever was cut still encodes: no lone surrogate is left at the end.
    EXPECT_FALSE(!cut.isEmpty() && cut.back().isHighSurrogate());
  }
}

TEST(ProtocolWords, ControlWordsAndArticleTaskCodes) {
  for (const char* w : {"req_deviceInfo", "REQINFO", "ok", "checkin", "checkinok"}) {
    EXPECT_TRUE(tixo::socket::socket_protocol::isControlWord(w)) << w;
  }
  // Matching is exact: another letter case, a trailing space, a JSON text or an empty string is
  // not a control word.
  for (const char* w : {"OK", "checkin ", "{}", ""})
    EXPECT_FALSE(tixo::socket::socket_protocol::isControlWord(w)) << w;

  // The unlisted state X gets the same code as Y, so registration is the fallback.
  const std::pair<const char*, const char*> states[] = {{"Y", "notice_registration"},
                                                        {"N", "notice_disable"},
                                                        {"D", "notice_delete"},
                                                        {"X", "notice_registration"}};
  for (const auto& [state, code] : states) {
    EXPECT_EQ(tixo::socket::socket_protocol::articleTaskCode(QString::fromLatin1(state)),
              QString::fromLatin1(code))
        << state;
  }
}

TEST(ProtocolShapes, HeartbeatsTakeThePresenceValuesInTheirOrder) {
  // The presence is filled in by hand with values that both heartbeat forms then copy. The build
  // number 402 appears in neither.
  tixo::Json presence = tixo::socket::socket_protocol::initialPresence(402, QString());
  presence["usercode"] = "7";
  presence["username"] = "나";
  presence["groupcode"] = "3";
  presence["roomcode"] = "r1";
  presence["issubwindow"] = false;
  // With no record code the short form leaves currentedrcode out instead of sending it empty. The
  // last argument is the counter that ends the description, so 1 gives HB-1.
  EXPECT_EQ(
      textOf(tixo::socket::socket_protocol::heartbeatShort(presence, std::nullopt, 1)),
      R"({"connectionCode":"heartbeat","usercode":"7","state":"online","groupcode":"3","roomcode":"r1",)"
      R"("description":"HB-1"})");
  // The full form has its own member order: usercode follows the record code here, while the short
  // form puts it second.
  EXPECT_EQ(
      textOf(tixo::socket::socket_protocol::heartbeatFull(presence, QStringLiteral("E1"), 12)),
      R"({"connectionCode":"heartbeat","appinfo":"","state":"online","groupcode":"3","roomcode":"r1",)"
      R"("currentedrcode":"E1","usercode":"7","username":"나","issubwindow":false,"description":"HB-12"})");
}

}  // namespace
