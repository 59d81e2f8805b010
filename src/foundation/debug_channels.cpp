#include "foundation/debug_channels.h"

#include "foundation/json_write.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

std::atomic<bool> DEBUGFLAG = false;

namespace tixo::debug {
namespace {

// A channel's latched flag: kUnread until its first read.
constexpr signed char kUnread = -1;

struct ChannelInfo {
  const char* tag;
  std::atomic<signed char> flag{kUnread};  // latched at first read, from any thread
};

std::array<ChannelInfo, 11>& channels() {
  static std::array<ChannelInfo, 11> table{{
      {"[DEBUG] "},
      {"[DEBUG_MESSAGE] "},
      {"[DEBUG_BOX] "},
      {"[DEBUG_EMOTION] "},
      {"[DEBUG_CIF] "},
      {"[DEBUGFLAG_SOCKET] "},
      {"[DEBUG_DIO] "},
      {"[DEBUGFLAG_EDR] "},
      {"[DEBUG_SCHEDULE] "},
      {"[DEBUGFLAG_SOCIAL_LOGIN] "},
      {"[DEBUG_LOCAL_DB] "},
  }};
  return table;
}

}  // namespace

QString tag(Channel channel) { return QString::fromLatin1(channels()[size_t(channel)].tag); }

bool channelFlag(Channel channel) {
  std::atomic<signed char>& flag = channels()[size_t(channel)].flag;
  signed char latched = flag.load(std::memory_order_acquire);
  if (latched == kUnread) {
    // The first reader latches; a reader that loses the race takes its value.
    const signed char reading = DEBUGFLAG.load() ? 1 : 0;
    if (flag.compare_exchange_strong(latched, reading, std::memory_order_acq_rel)) latched = reading;
  }
  return latched == 1;
}

QString text(double d) { return QString::fromStdString(doubleText(d)); }

QString text(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("null");
  if (v.typeId() == QMetaType::Bool) return text(v.toBool());
  if (v.typeId() == QMetaType::Double) return text(v.toDouble());
  return v.toString();
}

QString text(const nlohmann::ordered_json& j) { return valueText(j); }

void emitLine(Channel channel, const QString& message, const QString* description) {
  QString line = tag(channel);
  if (description) {
    line += *description;
    line += u' ';
  }
  line += message;
  if (channelFlag(channel)) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
  }
  debugReport(line);
}

}  // namespace tixo::debug

DebugReportsNotifier& DebugReportsNotifier::instance() {
  static auto* notifier = new DebugReportsNotifier;  // lives as long as the process
  return *notifier;
}

void DebugReportsNotifier::clear() {
  lines_.clear();
  Q_EMIT changed();
}

void DebugReportsNotifier::append(const QString& line) {
  lines_.append(line);
  ++nextSerial_;
  if (lines_.size() > kMaxLines) lines_.removeFirst();
  Q_EMIT changed();
}

void debugReport(const QString& line) {
  if (!DEBUGFLAG) return;
  auto& notifier = DebugReportsNotifier::instance();
  // Lines logged by the database worker are handed to the UI thread, where the
  // report and its listeners live.
  if (QCoreApplication::instance() && QThread::currentThread() != notifier.thread()) {
    QMetaObject::invokeMethod(
        &notifier, [line] { DebugReportsNotifier::instance().append(line); }, Qt::QueuedConnection);
    return;
  }
  notifier.append(line);
}

namespace {
void printEntries(const std::vector<std::pair<QString, QString>>& entries) {
  for (const auto& [key, value] : entries)
    tixoDebugPrint(QStringLiteral(" json ") + key + QStringLiteral(": ") + value);
}
}  // namespace

void vekoPrintJson(const nlohmann::ordered_json& map) {
  if (!DEBUGFLAG || !map.is_object()) return;
  std::vector<std::pair<QString, QString>> entries;
  for (const auto& [key, value] : map.items())
    entries.emplace_back(QString::fromStdString(key), tixo::debug::text(value));
  // QString's operator< compares UTF-16 code units, as the sort asks.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  printEntries(entries);
}

void vekoPrintJson(const QVariantMap& map) {
  if (!DEBUGFLAG) return;
  std::vector<std::pair<QString, QString>> entries;
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    entries.emplace_back(it.key(), tixo::debug::text(it.value()));
  printEntries(entries);  // QVariantMap is already ordered by key
}
