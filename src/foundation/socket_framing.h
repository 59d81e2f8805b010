#pragma once
// Framing of the socket stream.
//
// The wire has no delimiter or length prefix: each message is one compact
// JSON object or one of the server's bare control words, and TCP may join
// several into one read or split one across reads. The splitter buffers the
// bytes and takes out, in order, every complete top-level JSON object
// (aware of strings and escapes, so braces inside texts do not count) and
// every control word found between objects. Each object is checked as UTF-8
// on its own, so one bad message costs only itself.
//
// Bounds: an object still incomplete after kMaxBufferedBytes is dropped, and
// the rest of it is read past without being held (its braces and strings
// still tracked, so nothing nested in it becomes a frame); the next message
// is looked for after its closing brace. That reading past is bounded by the
// same cap: an object that has not closed within it never will (a string
// left open turns every later quote inside out), so the splitter stops
// tracking it and goes on from the next frame start, a "{" that follows a
// "}" with only blanks between (where one compact message ends and the next
// begins). Text between objects that is not made of control words is
// dropped as garbage.
//
// Depends on QtCore only: the local service's relay uses it too.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

class SocketFrameSplitter {
 public:
  // A message may not grow beyond this while incomplete: the largest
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

  // Bytes held for a message still incomplete (none while an oversized one
  // is read past).
  qsizetype bufferedBytes() const { return buffer_.size(); }

 private:
  void scan(Result& result);
  // At depth 0: handles the run of non-blank bytes from pos_ that precedes
  // the next "{"; false when it may continue in bytes not yet received.
  bool takeWordRun(Result& result);

  QByteArray buffer_;
  qsizetype pos_ = 0;           // next byte to look at
  qsizetype objectStart_ = -1;  // where the open object began; -1 at depth 0
  int depth_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
  bool skipping_ = false;    // inside an oversized object: its bytes are not kept
  qsizetype skipped_ = 0;    // bytes of it read past so far
  bool resyncing_ = false;   // past an object that never closed: waiting for a frame start
  bool afterClose_ = false;  // while resynchronising, the last non-blank byte was "}"
};

// True when bytes are well-formed UTF-8.
bool isWellFormedUtf8(const QByteArray& bytes);

}  // namespace tixo::socket
