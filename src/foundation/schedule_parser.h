#pragma once
// ScheduleParser: finds dates, times of day and time ranges in Korean message
// texts by fixed patterns, without any outside service. parse() answers which
// schedule candidates a text holds (the chat bubble uses it to learn whether a
// message holds a schedule at all); extractScheduleContexts() picks the lines
// of a long text worth sending to the AI schedule request.
//
// Candidates carry an empty title; the schedules that are stored and shown are
// VekoSchedule records, which the AI extraction makes.
//
// Digits are ASCII only (a Korean text may hold full-width or other digits,
// which are not read as numbers); white space is any Unicode white space.

#include "foundation/date_time.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// One candidate.
struct Schedule {
  QString title;  // always empty from the parser
  tixo::DateTime start;
  tixo::DateTime end;

  // "title: yyyy-MM-dd HH:mm ~ yyyy-MM-dd HH:mm", for log lines.
  QString toString() const;
  friend bool operator==(const Schedule& a, const Schedule& b) {
    return a.title == b.title && a.start.isAtSameMomentAs(b.start) && a.end.isAtSameMomentAs(b.end);
  }
};

class ScheduleParser {
 public:
  ScheduleParser();

  // The candidates of the text, line by line in order and within a line in
  // the order of their date matches. The reference (default: now) is the
  // earliest start accepted and gives the year of dates written without one;
  // a candidate whose start and end both lie in the past is dropped. With
  // isFilterQustion a text holding "?" gives nothing (a question is no
  // appointment). Within one line equal candidates are kept once.
  QList<Schedule> parse(const QString& text, std::optional<tixo::DateTime> dateTime = std::nullopt,
                        bool isFilterQustion = false) const;

  // The lines of the text that hold a schedule, each with the line before and
  // after it, in order, joined by line feeds and trimmed. Lines of 1 to 13
  // digits only (phone numbers, codes) are never parsed.
  QCoro::Task<QString> extractScheduleContexts(QString text) const;

  // The date of a date match at 00:00 local (see the .cpp for the bare day);
  // none when the match cannot make a date.
  std::optional<tixo::DateTime> _parseDate(const QRegularExpressionMatch& match, int referenceYear,
                                           int referenceMonth) const;
  // The date at the first time of day found in `rest`, else at 12:00.
  tixo::DateTime _mergeTime(const tixo::DateTime& date, const QString& rest) const;
  // The date at that hour and minute: "오후" adds 12 below 12, "오전" makes 12
  // into 0; an absent or unreadable number counts as 0; 24 and more roll over.
  static tixo::DateTime _extractTimeFromMatch(const tixo::DateTime& date, const QString& amPm,
                                              const QString& hour, const QString& minute);

  // The fixed vocabulary, in the order the rules try it.
  static const QStringList& uncertaintyWords();

 private:
  struct DateMatch {
    QRegularExpressionMatch match;
    qsizetype start;
    qsizetype end;
    bool bareDay;
  };
  std::vector<DateMatch> dateMatches(const QString& line) const;
  QList<Schedule> spanSchedules(const QString& line, const QRegularExpressionMatch& span,
                                const tixo::DateTime& reference, const tixo::DateTime& now) const;

  std::vector<QRegularExpression> datePatterns_;
  std::vector<QRegularExpression> timePatterns_;
  QRegularExpression rangePattern_;
  QRegularExpression spanPattern_;
};
