#pragma once
// Shared pieces of the schedule tests without screens: local times in the
// tests' zone (Asia/Seoul), a fake clock set to one of them, and records.

#include "foundation/date_time.h"
#include "foundation/labels_locale.h"
#include "models/model_veko_schedule.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace schedule_core_test {

inline tixo::DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *tixo::DateTime::local(y, mo, d, h, mi, s);
}

// A schedule from start to an optional end; an id unless told otherwise.
inline VekoSchedulePtr schedule(const tixo::DateTime& start, std::optional<tixo::DateTime> end = std::nullopt,
                                QString title = QStringLiteral("회의"), std::optional<qint64> id = 1) {
  auto s = std::make_shared<VekoSchedule>();
  s->id = id;
  s->userCode = QStringLiteral("7");
  s->title = std::move(title);
  s->start = start;
  s->end = end;
  return s;
}

// Korean labels and a fake clock.
class ClockTest : public ::testing::Test {
 protected:
  ClockTest() { tixo::app_locale::set(tixo::AppLocale::fromName(u"ko_KR")); }
  void setNow(const tixo::DateTime& t) { clock_.setNowUs(t.microsecondsSinceEpoch()); }
  tixo::test::FakeClock clock_;
};

}  // namespace schedule_core_test
