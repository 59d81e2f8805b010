#pragma once
// Framing of the socket stream.
//
// The wire has no delimiter or length prefix: each message is one compact
// JSON object or one of the server's bare control words, and TCP may join
// several into one read or split one across reads. The splitter buffers the
// bytes and takes out, in order, every complete top-level JSON object and
// every control word found between objects. Each object is checked as UTF-8
// on its own, so one bad message costs only itself.
//
// An object is followed through its JSON shape (strings and escapes, keys,
// colons, commas, brackets; what lies inside a string and the letters of a
// number or literal are left to the reader of the message), so a message
// that breaks off is known as broken at the first byte that cannot
// continue it: a prefix such as {"t":"abc followed by a whole message
// breaks at that message's first key, where its quotes turn the prefix's
// string inside out. The splitter then resynchronises at the next frame
// start, a "{" right after a "}" (blanks between), where one compact
// message ends and the next begins; such a start met inside the open
// object is followed beside it from the first byte, so when the object
// breaks the message that started there is already half read and loses
// nothing. In valid JSON "}{" occurs only inside a string, where what
// follows cannot read as an object that goes on past the string's end, so
// a sound message is never cut by it. The accepted loss of a bad prefix is
// the prefix and at most the one message it runs into; every later message
// arrives.
//
// Bounds: an object is held for at most kMaxBufferedBytes, broken or not.
// One still well-formed at the cap is dropped and read past without being
// held (its shape still followed, so nothing nested in it becomes a frame)
// until it closes or breaks; a frame start followed beside it is held for
// at most the cap too. Nesting deeper than kMaxDepth breaks an object.
// Text between objects that is not made of control words is dropped as
// garbage.
//
// Depends on QtCore only: the local service's relay uses it too.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace tixo::socket {

// The server's plain words.
inline const QStringList& controlWords() {
  static const QStringList words{QStringLiteral("req_deviceInfo"), QStringLiteral("REQINFO"),
                                 QStringLiteral("ok"), QStringLiteral("checkin"),
                                 QStringLiteral("checkinok")};
  return words;
}

struct SocketFrame {
  enum class Kind { controlWord, jsonObject };
  Kind kind = Kind::jsonObject;
  // The object's bytes (valid UTF-8, from "{" to its "}"), or the word.
  QByteArray bytes;

  bool isControlWord() const { return kind == Kind::controlWord; }
  QString word() const { return QString::fromLatin1(bytes); }
};

// The shape of one JSON object, followed a byte at a time from its "{".
class JsonShape {
 public:
  enum class Step { more, done, broken };
  static constexpr int kMaxDepth = 512;

  JsonShape();  // as after the "{"
  Step feed(char c);
  bool isDone() const { return done_; }
  // Inside a string, past any escape: every byte but a quote or a
  // backslash leaves the shape as it is.
  bool inPlainString() const { return expect_ == Expect::string && !escaped_; }

 private:
  enum class Expect : unsigned char { keyOrEnd, key, colon, valueOrEnd, value, next, string, scalar };
  friend class SocketFrameSplitter;
  // feed() itself, inlined into the splitter's loop over a read.
  [[gnu::always_inline]] inline Step feedInline(char c);
  // Inside a number or literal: every scalar byte leaves the shape as it is.
  bool inScalar() const { return expect_ == Expect::scalar; }
  Step close(char c);
  Step broken();

  Expect expect_ = Expect::keyOrEnd;
  bool key_ = false;      // the string being read is a key
  bool escaped_ = false;  // the string's last byte was a lone "\"
  bool done_ = false;
  bool broken_ = false;
  QByteArray open_;  // '{' or '[' for each level still open
};

class SocketFrameSplitter {
 public:
  // A message may not take more than this, finished or not: the largest
  // legitimate message (a task with a stored notice record) is a few KiB.
  static constexpr qsizetype kMaxBufferedBytes = 1024 * 1024;

  struct Result {
    QList<SocketFrame> frames;
    // One line per dropped piece (why, and its size), for the caller's log.
    QStringList dropped;
  };

  // Takes the next bytes of the stream; answers the frames completed by them.
  Result feed(const QByteArray& bytes);

  // Forgets what is buffered (a new connection starts clean).
  void reset();

  // Bytes held for a message still incomplete (and for a frame start met
  // inside it).
  qsizetype bufferedBytes() const { return buffer_.size(); }

 private:
  // A frame start met inside the open object, followed beside it.
  struct Candidate {
    qsizetype start = 0;  // its "{" in the buffer
    JsonShape shape;
    bool complete = false;
  };

  void scan(Result& result);
  // At depth 0: handles the run of non-blank bytes from pos_ that precedes
  // the next "{"; false when it may continue in bytes not yet received.
  bool takeWordRun(Result& result);
  // Inside an object: one byte for the object and the frame starts beside it.
  void step(Result& result);
  // Inside an object with no frame start beside it: the bytes up to the
  // next frame start, the object's end or break, or the buffer's end, in
  // one loop. The same as step() byte by byte.
  void run(Result& result);
  // The object's byte at pos_, whose step the shape gave: taken; true when
  // the object ended or broke with it.
  bool tookByte(char c, JsonShape::Step s, Result& result);
  void objectEnded(Result& result);
  void noteCap(Result& result);
  void openObject(qsizetype at);
  void emitObject(Result& result, qsizetype from, qsizetype to);
  void objectBroke(Result& result);

  QByteArray buffer_;
  qsizetype pos_ = 0;  // next byte to look at
  bool inObject_ = false;
  qsizetype objectStart_ = 0;  // where the open object began (while it is held)
  qsizetype objectSize_ = 0;   // its bytes so far, held or read past
  bool skipping_ = false;      // over the cap: its bytes are not kept
  JsonShape shape_;
  std::vector<Candidate> candidates_;
  bool resyncing_ = false;  // past a broken object: waiting for a frame start
  char lastNonBlank_ = 0;
};

// True when bytes are well-formed UTF-8.
bool isWellFormedUtf8(const QByteArray& bytes);

}  // namespace tixo::socket
