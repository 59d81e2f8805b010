// Framing of the socket stream: joined and split reads, control words,
// and bad input that must cost only itself.

#include "foundation/socket_framing.h"

#include <QList>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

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

// An object that never closes (here a string left open, which turns every
// later quote inside out) is bounded like an oversized one: after the cap
// held and the cap read past, the splitter goes on from the next frame
// start, and the messages after that arrive whole and in order.
TEST(SocketFraming, AnObjectThatNeverClosesLetsTheLaterMessagesThrough) {
  constexpr int kMessages = 100000;
  const auto message = [](int n) {
    return QByteArray(R"({"connectionCode":"mcm","roomcode":"77","usercode":"21","text":"안녕하세요","n":)") +
           QByteArray::number(n) + '}';
  };
  QByteArray stream = message(-1) + R"({"t":"abc)";
  const qsizetype unfinishedAt = stream.size();
  for (int n = 0; n < kMessages; ++n) stream += message(n);
  ASSERT_GT(stream.size() - unfinishedAt, 4 * SocketFrameSplitter::kMaxBufferedBytes);

  for (const qsizetype readSize : {qsizetype(1500), qsizetype(64 * 1024)}) {
    SocketFrameSplitter splitter;
    QList<int> seen;
    int dropped = 0;
    int broken = 0;
    for (qsizetype at = 0; at < stream.size(); at += readSize) {
      const auto result = splitter.feed(stream.mid(at, readSize));
      dropped += int(result.dropped.size());
      ASSERT_LE(splitter.bufferedBytes(), SocketFrameSplitter::kMaxBufferedBytes + readSize);
      for (const auto& frame : result.frames) {
        const auto parsed = nlohmann::json::parse(frame.bytes.toStdString(), nullptr, false);
        if (!parsed.is_object() || !parsed.contains("n")) {
          ++broken;
          continue;
        }
        seen.append(parsed["n"].get<int>());
      }
    }
    SCOPED_TRACE(readSize);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(broken, 0);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), -1);
    // Lost: what lay within twice the cap after the unfinished object.
    const int firstAfter = seen[1];
    qsizetype lostBytes = 0;
    for (int n = 0; n < firstAfter; ++n) lostBytes += message(n).size();
    EXPECT_LE(lostBytes, 2 * SocketFrameSplitter::kMaxBufferedBytes + message(firstAfter).size());
    // From there on, every message, in order.
    ASSERT_EQ(seen.size() - 1, kMessages - firstAfter);
    for (qsizetype i = 1; i < seen.size(); ++i) ASSERT_EQ(seen[i], firstAfter + int(i) - 1);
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
