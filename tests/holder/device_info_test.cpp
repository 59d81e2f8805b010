// Device information: the device map, the device id, the platform failure,
// and that nothing identifying reaches the log.

#include "platform/device_info.h"
#include "holder_fixture.h"

#include <stdexcept>

using namespace holder_test;
using tixo::platform::FakeDeviceInfo;
using tixo::platform::WindowsDeviceInfo;

namespace {

// Fields not set here keep their defaults; the map must still have keys for them, such as
// `minorVersion`.
WindowsDeviceInfo sampleInfo() {
  WindowsDeviceInfo info;
  info.numberOfCores = 8;
  info.computerName = QStringLiteral("CLASSROOM-PC-17");
  info.systemMemoryInMegabytes = 16384;
  info.userName = QStringLiteral("kimteacher");
  info.majorVersion = 10;
  info.buildNumber = 22631;
  // The length is given explicitly: three bytes and the seven letters of "licence", which the log
  // test searches for.
  info.digitalProductId = QByteArray("\x01\x02\x03licence", 10);
  info.displayVersion = QStringLiteral("23H2");
  info.installDate = tixo::DateTime::parse(QStringView(u"2023-05-01T08:00:00Z"));
  info.productName = QStringLiteral("Windows 11 Pro");
  info.registeredOwner = QStringLiteral("Kim Owner");
  info.deviceId = QStringLiteral("{DEVICE-1234}");
  return info;
}

class DeviceInfo : public HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    DEBUGFLAG = true;  // the report keeps every line, so it shows what was logged
    // Drops lines left by earlier tests, so that logMentions sees only what the current test
    // logged.
    debugReportsNotifier().clear();
    // The holder gets a pointer to the fixture's own fake, so a test can change `fake_` and the
    // next read sees it.
    holder().deviceInfoPlugin = &fake_;
  }
  void TearDown() override { DEBUGFLAG = false; }

  bool logMentions(const QString& text) const {
    for (const QString& line : debugReportsNotifier().lines()) {
      if (line.contains(text)) return true;
    }
    return false;
  }

  FakeDeviceInfo fake_{sampleInfo()};
};

TEST_F(DeviceInfo, MapHasTheWindowsKeysInOrderAndSetsTheDeviceId) {
  run(holder().initPlatformInfomation());
  const tixo::Json& map = holder().deviceData;
  // Collected in iteration order and compared as a list, so the map has to keep insertion order;
  // sorted keys would put "buildLab" first.
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {
      "numberOfCores",    "computerName",     "systemMemoryInMegabytes",
      "userName",         "majorVersion",     "minorVersion",
      "buildNumber",      "platformId",       "csdVersion",
      "servicePackMajor", "servicePackMinor", "suitMask",
      "productType",      "reserved",         "buildLab",
      "buildLabEx",       "digitalProductId", "displayVersion",
      "editionId",        "installDate",      "productId",
      "productName",      "registeredOwner",  "releaseId",
      "deviceId"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(map["numberOfCores"], 8);
  EXPECT_EQ(map["computerName"], "CLASSROOM-PC-17");
  EXPECT_EQ(map["buildNumber"], 22631);
  EXPECT_EQ(map["productName"], "Windows 11 Pro");
  EXPECT_EQ(map["deviceId"], "{DEVICE-1234}");
  ASSERT_TRUE(map["installDate"].is_string());
  EXPECT_EQ(holder().deviceId, QStringLiteral("{DEVICE-1234}"));
}

TEST_F(DeviceInfo, TheLicenceIdIsNeverKeptAndTheMapNeverLogged) {
  run(holder().initPlatformInfomation());
  const tixo::Json& id = holder().deviceData["digitalProductId"];
  // The sample has ten bytes here, so an empty array shows that they were dropped while the key
  // was kept.
  EXPECT_TRUE(id.is_array());
  EXPECT_TRUE(id.empty());
  // Checked first, because the searches below would also succeed if nothing had been logged at
  // all.
  EXPECT_TRUE(logMentions(QStringLiteral("_deviceData: ")));
  for (const QString& secret :
       {QStringLiteral("CLASSROOM-PC-17"), QStringLiteral("kimteacher"), QStringLiteral("Kim Owner"),
        QStringLiteral("{DEVICE-1234}"), QStringLiteral("licence")}) {
    EXPECT_FALSE(logMentions(secret)) << secret.toStdString();
  }
}

TEST_F(DeviceInfo, PlatformFailureGivesTheErrorMapAndNoId) {
  fake_.failure = FakeDeviceInfo::Failure::platform;
  run(holder().initPlatformInfomation());
  // Compares the whole map, so no device value may stand beside the error entry.
  EXPECT_EQ(holder().deviceData, (tixo::Json{{"Error:", "Failed to get platform version."}}));
  EXPECT_FALSE(holder().deviceId.has_value());
}

// Whether the device read failed with a fault of another kind than the
// platform's own.
QCoro::Task<bool> failsWithLogicError() {
  // Both the call and the await are inside the try, so the fault is caught at whichever of them it
  // surfaces. An exception of another type passes on to the caller.
  try {
    auto reading = holder().initPlatformInfomation();
    co_await reading;
  } catch (const std::logic_error&) {
    co_return true;
  }
  co_return false;
}

TEST_F(DeviceInfo, OtherFailuresReachTheCaller) {
  fake_.failure = FakeDeviceInfo::Failure::other;
  EXPECT_TRUE(run(failsWithLogicError()));
  // Unlike the platform failure, this one leaves no error entry behind.
  EXPECT_TRUE(holder().deviceData.empty());
}

TEST_F(DeviceInfo, AMissingIdStaysAbsentAndAnEarlierOneIsKept) {
  fake_.info.deviceId.clear();
  run(holder().initPlatformInfomation());
  // The holder's id stays unset rather than becoming an empty string, although the map still
  // carries the key with "".
  EXPECT_FALSE(holder().deviceId.has_value());
  EXPECT_EQ(holder().deviceData["deviceId"], "");

  // The fake still has no id, so the second read must not overwrite this one.
  holder().deviceId = QStringLiteral("kept");
  run(holder().initPlatformInfomation());
  EXPECT_EQ(holder().deviceId, QStringLiteral("kept"));
}

TEST(DesktopDeviceInfo, ReadsThisMachineOffTheUiThread) {
  const auto plugin = tixo::platform::makeDesktopDeviceInfoPlugin();
  // Runs an event loop until the task is done, so the result can be used like that of a plain
  // call.
  const WindowsDeviceInfo info = QCoro::waitFor(plugin->windowsInfo());
  // The values differ from machine to machine, so only their plausibility is checked.
  EXPECT_GT(info.numberOfCores, 0);
  EXPECT_GT(info.systemMemoryInMegabytes, 0);
  EXPECT_FALSE(info.productName.isEmpty());
  // The real plugin already leaves the licence bytes out, before the holder builds its map.
  EXPECT_TRUE(info.digitalProductId.isEmpty());
}

}  // namespace
