// Test main: a QApplication on the offscreen platform, a fresh data folder for
// every test case, and the real clock restored after each case.

#include "foundation/clock.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

class DataFolderPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    dir_ = std::make_unique<QTemporaryDir>();
    qputenv("TIXO_DATA_DIR", dir_->path().toUtf8());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    tixo::clock::setSource(nullptr);
    dir_.reset();
    qunsetenv("TIXO_DATA_DIR");
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DataFolderPerTest);
  return RUN_ALL_TESTS();
}
