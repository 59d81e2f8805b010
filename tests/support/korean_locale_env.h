#pragma once
// Included by one file of each test program whose screens' texts are checked
// in Korean: every case of the program starts with the application locale
// set to ko_KR (a case that checks another language sets it itself).

#include "foundation/labels_locale.h"

#include <gtest/gtest.h>

namespace tixo::test {

class KoreanLocale : public ::testing::Environment {
 public:
  void SetUp() override {
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  }
};

}  // namespace tixo::test

namespace {

[[maybe_unused]] const auto* const kKoreanLocale =
    ::testing::AddGlobalTestEnvironment(new tixo::test::KoreanLocale);

}  // namespace
