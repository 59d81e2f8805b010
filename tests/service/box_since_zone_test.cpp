// The changed-since marks of box fetches between a client in Seoul and a
// service whose machine keeps UTC: the client writes its wall-clock time
// without a zone, and the service reads it in the product's zone, not its
// own.

#include "api/http_box_helper.h"
#include "box/model/model_box_main.h"
#include "school_service_support.h"

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::api::HttpBoxHelper;

BoxMainPtr newBox(const QString& title) {
  auto box = BoxMain::reset(QStringLiteral("3"), QStringLiteral("7"));
  box->boxCode = QStringLiteral("temporary_boxcode_") + title;
  box->type = QStringLiteral("PRIVATE");
  box->title = title;
  return box;
}

class BoxFetchAcrossZones : public ServiceTest {
 protected:
  QProcessEnvironment serviceEnvironment() const override {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return env;
  }
};

TEST_F(BoxFetchAcrossZones, NewBoxesArriveAfterTheSinceMark) {
  ASSERT_STREQ(getenv("TZ"), "Asia/Seoul");
  HttpBoxHelper helper;
  ASSERT_TRUE(run(helper.saveBox(newBox(QStringLiteral("first")))));
  const QList<BoxMainPtr> held = run(helper.getBox(kGroup, kMe, std::nullopt));
  ASSERT_EQ(held.size(), 1);
  const tixo::DateTime newest = held[0]->modifyDate;
  // Nothing new yet: the mark excludes the box it came from.
  EXPECT_TRUE(run(helper.getBox(kGroup, kMe, newest)).isEmpty());

  // The next box is stamped later (the service keeps the real clock).
  tixo::test::runEventLoopFor(20ms);
  ASSERT_TRUE(run(helper.saveBox(newBox(QStringLiteral("second")))));
  const QList<BoxMainPtr> changed = run(helper.getBox(kGroup, kMe, newest));
  ASSERT_EQ(changed.size(), 1) << "the mark was read nine hours off";
  EXPECT_EQ(changed[0]->title, QStringLiteral("second"));
  EXPECT_TRUE(run(helper.getBox(kGroup, kMe, changed[0]->modifyDate)).isEmpty());
}

}  // namespace
}  // namespace school_service_test
