#pragma once
// Incremental HTTP/1.1 request parser: request line, headers in order, and a
// body framed by Content-Length or chunked transfer coding. Bytes are fed as
// they arrive; the parser stops at the end of one request so that the next
// one on a kept-alive connection waits until the first has been answered.

#include "http/http_types.h"

#include <QString>

#include <functional>

namespace tixo::server {

struct ParserLimits {
  // Request line plus headers, without the blank line that ends them; the
  // same bound however the bytes arrive. Browsers stay far below.
  qint64 maxHeadBytes = 64 * 1024;
  int maxHeaders = 128;
  qint64 maxBodyBytes = qint64(4) << 30;  // a 4 GiB ceiling for uploads
  qint64 spoolThreshold = 1 << 20;        // bodies above 1 MiB go to a temporary file
  QString spoolDirectory;                 // empty: the system's temporary folder
  // The largest body the request whose head was just read may carry, at
  // most maxBodyBytes (none: maxBodyBytes). A longer announced length fails
  // the request at once with 413, before any of its body is read; a chunked
  // body fails as soon as it passes the bound.
  std::function<qint64(const HttpRequest& head)> bodyLimit;
};

class RequestParser {
 public:
  enum class State { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailer, Complete, Failed };

  explicit RequestParser(ParserLimits limits);

  // Consumes bytes from the front of `input` up to the end of the current
  // request (or all it can use when the request is not complete yet) and
  // answers how many. Bytes it leaves are handed in again, with more behind
  // them, at the next call: each byte is looked at about once, however the
  // requests are pipelined or split into reads.
  qsizetype feed(QByteArrayView input);

  State state() const { return state_; }
  bool isComplete() const { return state_ == State::Complete; }
  bool hasFailed() const { return state_ == State::Failed; }
  // Once failed: the status to answer with (400, 413, 431, 501, 505) and why.
  int errorStatus() const { return errorStatus_; }
  const QByteArray& errorText() const { return errorText_; }

  // True once the head of the current request has been read (the body may be
  // pending); the request seen so far is available through current().
  bool headComplete() const { return state_ != State::Head && state_ != State::Failed; }
  const HttpRequest& current() const { return request_; }
  // True when the client asked for "100 Continue" before sending its body.
  bool expectsContinue() const { return expectsContinue_; }

  // Hands over the complete request and resets for the next one.
  HttpRequest takeRequest();

 private:
  bool parseHead(const QByteArray& head);
  void startBody();
  bool appendBody(const char* data, qint64 size);
  bool finishBody();
  void fail(int status, QByteArray why);
  // One line ending in LF (CR stripped) from input at pos, if whole; pos
  // moves past it.
  bool takeLine(QByteArrayView input, qsizetype& pos, QByteArray& line, qint64 maxLength);

  ParserLimits limits_;
  State state_ = State::Head;
  HttpRequest request_;
  qint64 remaining_ = 0;  // body or chunk bytes still to come
  qint64 bodyCap_ = 0;    // the bound of the current request's body
  qint64 trailerBytes_ = 0;
  qsizetype headScanned_ = 0;  // bytes of a pending head already searched for its end
  bool expectsContinue_ = false;
  int errorStatus_ = 0;
  QByteArray errorText_;
};

}  // namespace tixo::server
