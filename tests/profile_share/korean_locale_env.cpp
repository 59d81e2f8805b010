// The sharing lists and settings rows are checked in Korean: every case of
// this program runs with the application locale set to ko_KR.

#include "foundation/labels_locale.h"

#include <gtest/gtest.h>

namespace {

class KoreanLocale : public ::testing::Environment {
 public:
  void SetUp() override {
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  }
};

[[maybe_unused]] const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new KoreanLocale);

}  // namespace
