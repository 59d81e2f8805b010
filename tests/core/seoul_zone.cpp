// Every case of this program reads local time as Korean time, whatever zone
// the machine or the test runner gives: TZ is set before the first case, and
// cases that need another zone switch it for themselves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class SeoulZone : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TZ", "Asia/Seoul", 1);
    tzset();
  }
};

[[maybe_unused]] ::testing::Environment* const kSeoulZone =
    ::testing::AddGlobalTestEnvironment(new SeoulZone);

}  // namespace
