// The screens' texts are checked in Korean: every case of this program
// starts with the application locale set to ko_KR (a case that checks
// another language sets it itself).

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
