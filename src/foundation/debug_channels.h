#pragma once
// The eleven debug channels and the in-memory debug report.
//
// A channel line is the channel's tag, the optional description and a blank,
// then the message. It goes to standard output when the channel's flag is on
// and is always offered to the report, which keeps it only while DEBUGFLAG is
// on. Nothing is written to a log file.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <atomic>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

// Master switch: off at every start, switched only by the debug report page and
// the chat room's hidden command. Atomic, as the flags below: lines are also
// logged from the store's worker thread.
extern std::atomic<bool> DEBUGFLAG;

namespace tixo::debug {

enum class Channel {
  Print,
  Message,
  Box,
  Emotion,
  Cif,
  Socket,
  Dio,
  Edr,
  Schedule,
  SocialLogin,
  LocalDb,
};

// The tag written at the start of each channel's lines (ends with one blank).
QString tag(Channel channel);

// A channel's flag: takes DEBUGFLAG's value at its first read, then never changes.
bool channelFlag(Channel channel);

// Text form of a logged value; an absent value gives "null".
inline QString text(const QString& s) { return s; }
inline QString text(const char* s) { return s ? QString::fromUtf8(s) : QStringLiteral("null"); }
inline QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline QString text(const std::string& s) { return text(std::string_view(s)); }
inline QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString text(std::nullptr_t) { return QStringLiteral("null"); }
inline QString text(std::nullopt_t) { return QStringLiteral("null"); }
QString text(double d);
QString text(const QVariant& v);
QString text(const nlohmann::ordered_json& j);
template <typename T>
concept NonBoolIntegral = std::integral<T> && !std::same_as<T, bool>;
template <NonBoolIntegral T>
QString text(T n) {
  return QString::number(n);
}
template <typename T>
QString text(const std::optional<T>& v) {
  return v ? text(*v) : QStringLiteral("null");
}

// Builds the line and writes/reports it as the channel rules say.
void emitLine(Channel channel, const QString& message, const QString* description);

}  // namespace tixo::debug

// One function per channel: message, then an optional description.
#define TIXO_DEBUG_CHANNEL(fn, channel)                                  \
  template <typename M>                                                  \
  void fn(const M& message) {                                            \
    tixo::debug::emitLine(channel, tixo::debug::text(message), nullptr); \
  }                                                                      \
  template <typename M, typename D>                                      \
  void fn(const M& message, const D& description) {                      \
    const QString d = tixo::debug::text(description);                    \
    tixo::debug::emitLine(channel, tixo::debug::text(message), &d);      \
  }

TIXO_DEBUG_CHANNEL(tixoDebugPrint, tixo::debug::Channel::Print)
TIXO_DEBUG_CHANNEL(tixoDebugCHATMSG, tixo::debug::Channel::Message)
TIXO_DEBUG_CHANNEL(tixoDebugBOX, tixo::debug::Channel::Box)
TIXO_DEBUG_CHANNEL(tixoDebugEMOTION, tixo::debug::Channel::Emotion)
TIXO_DEBUG_CHANNEL(tixoDebugCIF, tixo::debug::Channel::Cif)
TIXO_DEBUG_CHANNEL(tixoDebugSOCKET, tixo::debug::Channel::Socket)
TIXO_DEBUG_CHANNEL(tixoDebugDIO, tixo::debug::Channel::Dio)
TIXO_DEBUG_CHANNEL(tixoDebugEDR, tixo::debug::Channel::Edr)
TIXO_DEBUG_CHANNEL(tixoDebugSCHEDULE, tixo::debug::Channel::Schedule)
TIXO_DEBUG_CHANNEL(tixoDebugSOCIAL_LOGIN, tixo::debug::Channel::SocialLogin)
TIXO_DEBUG_CHANNEL(tixoDebugLOCALDB, tixo::debug::Channel::LocalDb)
#undef TIXO_DEBUG_CHANNEL

// The report's observable value: the stored lines, oldest first, at most 2048.
class DebugReportsNotifier : public QObject {
  Q_OBJECT
 public:
  static constexpr qsizetype kMaxLines = 2048;  // bounded so long runs stay small

  static DebugReportsNotifier& instance();

  const QStringList& lines() const { return lines_; }
  void clear();
  // Empties the list without telling the listeners (the debug page's clear
  // prompt, which redraws itself).
  void clearInPlace() { lines_.clear(); }
  void append(const QString& line);
  // The running number of the oldest held line: every appended line takes
  // the next number, so a reader that kept the number and count it last saw
  // can tell lines dropped from the front from lines added at the end.
  quint64 firstSerial() const { return nextSerial_ - quint64(lines_.size()); }

 Q_SIGNALS:
  void changed();

 private:
  QStringList lines_;
  quint64 nextSerial_ = 0;
};

inline DebugReportsNotifier& debugReportsNotifier() { return DebugReportsNotifier::instance(); }

// Offers one line to the report; stored only while DEBUGFLAG is on.
void debugReport(const QString& line);

// Dumps a record's map on the general channel, keys sorted.
void vekoPrintJson(const nlohmann::ordered_json& map);
void vekoPrintJson(const QVariantMap& map);
