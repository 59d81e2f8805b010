// Framing of the socket stream: joined and split reads, control words,
// and bad input that must cost only itself.

#include "foundation/socket_framing.h"

#include <QList>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using tixo::socket::JsonShape;
using tixo::socket::SocketFrame;
using tixo::socket::SocketFrameSplitter;

// Feeds the reads in order; answers every frame as "W:word" or "J:json".
QStringList framesOf(const QList<QByteArray>& reads, int* dropped = nullptr) {
  SocketFrameSplitter splitter;
  QStringList out;
  int drops = 0;
  for (const auto& read : reads) {
    const auto result = splitter.feed(read);
    drops += int(result.dropped.size());
    for (const auto& frame : result.frames) {
      out.append((frame.isControlWord() ? QStringLiteral("W:") : QStringLiteral("J:")) +
                 QString::fromUtf8(frame.bytes));
    }
  }
  if (dropped) *dropped = drops;
  return out;
}

struct SplitCase {
  const char* name;
  QList<QByteArray> reads;
  QStringList frames;
  int dropped;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, TakesOutEveryCompleteMessage) {
  const SplitCase& c = GetParam();
  int dropped = 0;
  EXPECT_EQ(framesOf(c.reads, &dropped), c.frames);
  EXPECT_EQ(dropped, c.dropped);
}

// "한" is ED 95 9C in UTF-8; the reads below cut it after its first byte.
const QByteArray kKorean = QByteArray::fromHex("ed959c");

INSTANTIATE_TEST_SUITE_P(
    Reads, SplitTable,
    ::testing::Values(
        SplitCase{"one object", {R"({"a":1})"}, {R"(J:{"a":1})"}, 0},
        SplitCase{"two objects in one read", {R"({"a":1}{"b":2})"}, {R"(J:{"a":1})", R"(J:{"b":2})"}, 0},
        SplitCase{"one object in three reads cut inside a UTF-8 sequence",
                  {QByteArray(R"({"text":")") + kKorean.left(1), kKorean.mid(1) + QByteArray(R"(","n")"),
                   QByteArray(R"(:{"x":[1,{}]}})")},
                  {QStringLiteral(u"J:{\"text\":\"한\",\"n\":{\"x\":[1,{}]}}")},
                  0},
        SplitCase{"braces and escaped quotes inside strings",
                  {R"({"t":"}{\"}\\"}{"u":"{"})"},
                  {R"(J:{"t":"}{\"}\\"})", R"(J:{"u":"{"})"},
                  0},
        SplitCase{"control words alone, joined and split",
                  {"REQINFO", "okcheckinok", "req_dev", "iceInfo"},
                  {"W:REQINFO", "W:ok", "W:checkinok", "W:req_deviceInfo"},
                  0},
        SplitCase{"a control word joined to an object",
                  {R"(checkin{"a":1}ok)"},
                  {"W:checkin", R"(J:{"a":1})", "W:ok"},
                  0},
        SplitCase{"garbage between objects is dropped",
                  {R"({"a":1}hello world{"b":2})"},
                  {R"(J:{"a":1})", R"(J:{"b":2})"},
                  2},
        SplitCase{
            "an object with invalid UTF-8 costs only itself",
            {QByteArray(R"({"a":1}{"bad":")") + QByteArray::fromHex("c328") + QByteArray(R"("}{"b":2})")},
            {R"(J:{"a":1})", R"(J:{"b":2})"},
            1},
        SplitCase{"a surrogate encoded in UTF-8 is invalid",
                  {QByteArray(R"({"s":")") + QByteArray::fromHex("eda080") + QByteArray(R"("}{"b":2})")},
                  {R"(J:{"b":2})"},
                  1},
        SplitCase{
            "blanks between messages are skipped", {"\r\n {\"a\":1}\n\tok \n"}, {R"(J:{"a":1})", "W:ok"}, 0}),
    [](const ::testing::TestParamInfo<SplitCase>& paramInfo) {
      std::string name = paramInfo.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(SocketFraming, OversizedMessageIsDroppedAndTheNextOneKept) {
  SocketFrameSplitter splitter;
  QList<SocketFrame> frames;
  int dropped = 0;
  const auto take = [&](const QByteArray& bytes) {
    const auto result = splitter.feed(bytes);
    frames += result.frames;
    dropped += int(result.dropped.size());
  };
  take(R"({"n":1})");
  // A 10 MB line in reads of 64 KiB, as the socket would deliver it.
  const QByteArray huge = QByteArray(R"({"connectionCode":"mcm","text":")") +
                          QByteArray(10 * 1024 * 1024, 'x') + QByteArray(R"("})");
  for (qsizetype at = 0; at < huge.size(); at += 64 * 1024) {
    take(huge.mid(at, 64 * 1024));
    ASSERT_LE(splitter.bufferedBytes(), SocketFrameSplitter::kMaxBufferedBytes + 64 * 1024);
  }
  take(R"({"n":2})");
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(frames[0].bytes, R"({"n":1})");
  EXPECT_EQ(frames[1].bytes, R"({"n":2})");
  EXPECT_EQ(dropped, 1);
}

// An oversized message made of many small objects (a task carrying a long
// list of records) must not come apart into frames of its inner objects:
// the splitter reads past the rest of it, braces in its strings included,
// and takes the next message after its end.
TEST(SocketFraming, OversizedMessageGivesNoFramesOfItsInnerObjects) {
  QByteArray huge = R"({"connectionCode":"mts","records":[)";
  for (int i = 0; huge.size() < SocketFrameSplitter::kMaxBufferedBytes + 300 * 1024; ++i) {
    if (i) huge += ',';
    // Braces and escaped quotes inside the strings must not count.
    huge += R"({"code":")" + QByteArray::number(i) + R"(","note":"a } and a \" and a {"})";
  }
  huge += R"(],"tail":{"inner":{"deep":1}}})";
  const QByteArray next = R"({"n":2})";

  for (const qsizetype readSize : {qsizetype(1000), qsizetype(64 * 1024), huge.size() + next.size()}) {
    SocketFrameSplitter splitter;
    QList<SocketFrame> frames;
    int dropped = 0;
    const QByteArray stream = QByteArray(R"({"n":1})") + huge + "ok" + next;
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
      const auto result = splitter.feed(stream.mid(at, readSize));
      frames += result.frames;
      dropped += int(result.dropped.size());
      ASSERT_LE(splitter.bufferedBytes(), SocketFrameSplitter::kMaxBufferedBytes + readSize);
    }
    ASSERT_EQ(frames.size(), 3) << "reads of " << readSize;
    EXPECT_EQ(frames[0].bytes, R"({"n":1})");
    EXPECT_TRUE(frames[1].isControlWord());
    EXPECT_EQ(frames[1].word(), QStringLiteral("ok"));
    EXPECT_EQ(frames[2].bytes, next);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(splitter.bufferedBytes(), 0);
  }
}

// A message as the server writes one, numbered.
QByteArray notice(int n) {
  return QByteArray(
             R"({"connectionCode":"mcm","roomcode":"77","usercode":"21","text":"안녕하세요 {}","n":)") +
         QByteArray::number(n) + '}';
}

// The numbers of the notices among the frames, in order; -100 for a frame
// that is no notice.
QList<int> numbersOf(const QList<SocketFrame>& frames) {
  QList<int> out;
  for (const auto& frame : frames) {
    const auto parsed = nlohmann::json::parse(frame.bytes.toStdString(), nullptr, false);
    out.append(parsed.is_object() && parsed.contains("n") && parsed["n"].is_number_integer()
                   ? parsed["n"].get<int>()
                   : -100);
  }
  return out;
}

struct PrefixCase {
  const char* name;
  QByteArray prefix;
  // The notices it costs: the one it runs into, or none when the prefix
  // ends where a message may end.
  int lost;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class BadPrefix : public ::testing::TestWithParam<PrefixCase> {};

// A broken-off message before three notices: it costs itself and at most
// the notice it runs into, the rest arrive at once (no later byte is needed
// to let them through), in every cut of the stream into reads.
TEST_P(BadPrefix, CostsItselfAndAtMostTheMessageItRunsInto) {
  const PrefixCase& c = GetParam();
  const QByteArray stream = notice(-1) + c.prefix + notice(0) + notice(1) + notice(2);
  QList<int> expected{-1};
  for (int n = c.lost; n < 3; ++n) expected.append(n);
  for (const qsizetype readSize : {qsizetype(1), qsizetype(7), qsizetype(64), stream.size()}) {
    SCOPED_TRACE(readSize);
    SocketFrameSplitter splitter;
    QList<SocketFrame> frames;
    int dropped = 0;
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
      const auto result = splitter.feed(stream.mid(at, readSize));
      frames += result.frames;
      dropped += int(result.dropped.size());
    }
    EXPECT_EQ(numbersOf(frames), expected);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(splitter.bufferedBytes(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, BadPrefix,
    ::testing::Values(
        // The nine bytes of the report: a string left open, so the quotes of
        // what follows turn inside out.
        PrefixCase{"nine_byte_open_string", R"({"t":"abc)", 1},
        PrefixCase{"open_string_ending_in_a_brace", R"({"t":"abc})", 0},
        PrefixCase{"value_never_given", R"({"t":)", 1}, PrefixCase{"object_left_open", R"({"t":{"u":1)", 1},
        PrefixCase{"inner_object_closed_outer_open", R"({"t":{"u":1})", 0},
        PrefixCase{"list_left_open", R"({"t":[1,)", 1}, PrefixCase{"key_without_colon", R"({"t")", 1},
        PrefixCase{"just_a_brace", "{", 1}),
    [](const ::testing::TestParamInfo<PrefixCase>& named) { return std::string(named.param.name); });

TEST(SocketFraming, ANineBytePrefixBeforeAMillionBytesOfNoticesCostsOneNotice) {
  constexpr int kMessages = 20000;
  QByteArray stream = notice(-1) + R"({"t":"abc)";
  for (int n = 0; n < kMessages; ++n) stream += notice(n);
  ASSERT_GT(stream.size(), SocketFrameSplitter::kMaxBufferedBytes);
  for (const qsizetype readSize : {qsizetype(1500), qsizetype(64 * 1024)}) {
    SCOPED_TRACE(readSize);
    SocketFrameSplitter splitter;
    QList<SocketFrame> frames;
    int dropped = 0;
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
      const auto result = splitter.feed(stream.mid(at, readSize));
      frames += result.frames;
      dropped += int(result.dropped.size());
      // Never more held than one message and one read.
      ASSERT_LE(splitter.bufferedBytes(), notice(kMessages).size() + readSize);
    }
    const QList<int> seen = numbersOf(frames);
    ASSERT_EQ(seen.size(), kMessages);
    EXPECT_EQ(seen.first(), -1);
    for (qsizetype i = 1; i < seen.size(); ++i) ASSERT_EQ(seen[i], int(i)) << "frame " << i;
    EXPECT_EQ(dropped, 1);
  }
}

// Sound messages whose texts hold "}{" (so a frame start seems to begin
// inside them) come out whole, and so does the message after them.
TEST(SocketFraming, BracesInsideTextsNeverCutASoundMessage) {
  const QList<QByteArray> sound{
      R"({"text":"}{"})",
      R"({"text":"a}{\"b\":1}c","n":1})",
      R"({"text":"}{}"})",
      R"({"}{":":1}"})",  // inside, "{":":1}" would read as an object of its own
      R"({"text":"}{\"x\":{}}","list":[{},{"a":"}{"}]})",
  };
  for (const QByteArray& message : sound) {
    SCOPED_TRACE(message.toStdString());
    for (const qsizetype readSize : {qsizetype(1), message.size() + 8}) {
      SocketFrameSplitter splitter;
      QList<SocketFrame> frames;
      int dropped = 0;
      const QByteArray stream = message + notice(5);
      for (qsizetype at = 0; at < stream.size(); at += readSize) {
        const auto result = splitter.feed(stream.mid(at, readSize));
        frames += result.frames;
        dropped += int(result.dropped.size());
      }
      ASSERT_EQ(frames.size(), 2);
      EXPECT_EQ(frames[0].bytes, message);
      EXPECT_EQ(frames[1].bytes, notice(5));
      EXPECT_EQ(dropped, 0);
    }
  }
}

// A message that is still well-formed at the cap (a text that never ends)
// is dropped and read past without being held; when the notices after it
// break it, the next frame start brings them back.
TEST(SocketFraming, AnUnfinishedMessageTakesNoMoreThanTheCap) {
  QByteArray stream = notice(-1) + R"({"connectionCode":"mcm","text":")";
  stream += QByteArray(3 * SocketFrameSplitter::kMaxBufferedBytes, 'x');
  for (int n = 0; n < 50; ++n) stream += notice(n);
  for (const qsizetype readSize : {qsizetype(4096), qsizetype(64 * 1024)}) {
    SCOPED_TRACE(readSize);
    SocketFrameSplitter splitter;
    QList<SocketFrame> frames;
    int dropped = 0;
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
      const auto result = splitter.feed(stream.mid(at, readSize));
      frames += result.frames;
      dropped += int(result.dropped.size());
      ASSERT_LE(splitter.bufferedBytes(), SocketFrameSplitter::kMaxBufferedBytes + readSize);
    }
    QList<int> expected{-1};
    for (int n = 1; n < 50; ++n) expected.append(n);
    EXPECT_EQ(numbersOf(frames), expected);
    EXPECT_EQ(dropped, 2);  // over the cap, then broken off
  }
}

TEST(SocketFraming, NestingPastTheDepthBoundBreaksTheMessage) {
  const QByteArray deep = QByteArray(R"({"a":)") + QByteArray(JsonShape::kMaxDepth + 10, '[');
  const QByteArray shallow = QByteArray(R"({"a":)") + QByteArray(JsonShape::kMaxDepth - 2, '[') +
                             QByteArray(JsonShape::kMaxDepth - 2, ']') + '}';
  SocketFrameSplitter splitter;
  const auto result = splitter.feed(shallow + deep + "1}" + notice(0) + notice(1));
  EXPECT_EQ(numbersOf(result.frames), (QList<int>{-100, 0, 1}));
  EXPECT_EQ(result.frames.value(0).bytes, shallow);
  EXPECT_EQ(result.dropped.size(), 1);
}

// The shape of one object, from its "{": where it ends, or the byte that
// breaks it.
TEST(SocketFraming, FollowsTheShapeOfAnObject) {
  struct Case {
    const char* text;  // after the opening "{"
    int endsAt;        // index of the byte that ends it, -1 when it is still open
    int breaksAt;      // index of the byte that breaks it, -1 when it does not
  };
  const Case cases[] = {
      {R"(})", 0, -1},
      {R"("a":1})", 5, -1},
      {R"( "a" : [ 1 , true , null , -2.5e3 , "x" , { } , [ ] ] , "b" : { "c" : "}{" } })", 77, -1},
      {R"("a":"\"}"})", 9, -1},
      {R"("a":"b")", -1, -1},
      {R"("a":1,})", -1, 6},
      {R"("a" 1})", -1, 4},
      {R"(1:2})", -1, 0},
      {R"("a":1]})", -1, 5},
      {R"("a":[1}})", -1, 6},
      {R"("a":1}x)", 5, 6},
      {R"("a":\"b"})", -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonShape shape;
    int ended = -1;
    int broke = -1;
    const QByteArray text(c.text);
    for (int i = 0; i < text.size() && broke < 0; ++i) {
      const JsonShape::Step step = shape.feed(text[i]);
      if (step == JsonShape::Step::done) ended = i;
      if (step == JsonShape::Step::broken) broke = i;
    }
    EXPECT_EQ(ended, c.endsAt);
    EXPECT_EQ(broke, c.breaksAt);
  }
}

TEST(SocketFraming, ResetForgetsHalfAMessage) {
  SocketFrameSplitter splitter;
  EXPECT_TRUE(splitter.feed(R"({"connectionCode":"mcm","ro)").frames.isEmpty());
  EXPECT_GT(splitter.bufferedBytes(), 0);
  splitter.reset();  // the connection closed; a new one starts clean
  const auto result = splitter.feed(R"({"a":1})");
  ASSERT_EQ(result.frames.size(), 1);
  EXPECT_EQ(result.frames[0].bytes, R"({"a":1})");
}

TEST(SocketFraming, WellFormedUtf8) {
  struct Case {
    QByteArray bytes;
    bool ok;
  };
  const QList<Case> cases{
      {"plain", true},
      {QByteArray::fromHex("ed959c"), true},     // 한
      {QByteArray::fromHex("f09f9880"), true},   // an emoji, four bytes
      {QByteArray::fromHex("ed95"), false},      // cut short
      {QByteArray::fromHex("c0af"), false},      // overlong
      {QByteArray::fromHex("e08080"), false},    // overlong
      {QByteArray::fromHex("eda080"), false},    // a surrogate
      {QByteArray::fromHex("f4908080"), false},  // beyond U+10FFFF
      {QByteArray::fromHex("80"), false},        // a lone continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tixo::socket::isWellFormedUtf8(c.bytes), c.ok) << c.bytes.toHex().toStdString();
  }
}

}  // namespace
