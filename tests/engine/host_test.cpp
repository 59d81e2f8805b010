// The host's small services: the application's arguments, the DPI query and
// the output-stream resync.

#include "engine/display.h"
#include "engine/output_streams.h"
#include "runner/linux/linux_host.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

TEST(HostArguments, AreTheUtf8ArgumentsAfterTheProgramPath) {
  char program[] = "/opt/tixo/tixo";
  char first[] = "multi_window";
  char korean[] = "\xEA\xB0\x80";     // "가"
  char broken[] = "\xC3\x28";         // not UTF-8
  char surrogate[] = "\xED\xA0\x80";  // an encoded surrogate, not UTF-8 either
  char empty[] = "";
  char* argv[] = {program, first, korean, broken, surrogate, empty};
  EXPECT_EQ(tixo::runner::collectEntryArguments(6, argv),
            (std::vector<std::string>{"multi_window", "\xEA\xB0\x80", "", "", ""}));
  EXPECT_TRUE(tixo::runner::collectEntryArguments(1, argv).empty());
}

TEST(MonitorDpi, NearestMonitorOfAnyPoint) {
  // The offscreen screen is 96 DPI at a device pixel ratio of 1; a point on
  // no screen takes the nearest one.
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{-5000, 20000}, std::pair{100000, -3}}) {
    EXPECT_DOUBLE_EQ(tixo::engine::dpiForMonitorNearest(x, y), tixo::engine::kBaseDpi) << x << "," << y;
    EXPECT_DOUBLE_EQ(tixo::engine::devicePixelRatioForMonitorNearest(x, y), 1.0);
  }
}

TEST(OutputStreams, ResyncRevivesFailedStreams) {
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::failbit);
  tixo::engine::resyncOutputStreams();
  EXPECT_TRUE(std::cout.good());
  EXPECT_TRUE(std::cerr.good());
}

}  // namespace
