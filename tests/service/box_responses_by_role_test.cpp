// The answers of a box as the local service hands them out by the caller's
// role: the demo teacher, who sent the box, reads every student's answer;
// each student reads only her own; a guardian reads none of a teacher's box
// (not even his child's); another teacher reads the students' answers; a
// request without a credential reads nothing, whoever its body names.

#include "api/http_box_helper.h"
#include "api/http_helper.h"
#include "rooms_service_support.h"
#include "support/service_credentials.h"

using namespace rooms_service_test;
using tixo::api::HttpBoxHelper;
using tixo::api::HttpHelper;

namespace {

class BoxResponsesByRole : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = std::make_unique<RunningService>(data_.path(), true);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    pointClientAt(service_->port());
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::presentCredential({});
  }

  // The client's calls go out as this user, with a credential of hers (none
  // for a user without a code).
  void actAs(const UserPtr& user) {
    tixo::models::model_hooks::setLoggedInUser([user] { return user; });
    if (user->userCode.isEmpty() || user->userCode == QLatin1String("0"))
      tixo::test::presentCredential({});
    else
      tixo::test::actAs(data_.path(), user->userCode);
  }

  QTemporaryDir data_;
  std::unique_ptr<RunningService> service_;
};

TEST_F(BoxResponsesByRole, EachCallerReadsWhatTheirRoleAllows) {
  HttpHelper helper;
  const QList<UserPtr> login =
      run(helper.loginUser(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234")));
  ASSERT_FALSE(login.isEmpty());
  const UserPtr teacher = login.first();
  actAs(teacher);
  const QString school = run(helper.getGroup(teacher->userCode)).first()->groupCode;
  QList<UserPtr> students, guardians, otherTeachers;
  for (const UserPtr& m : run(helper.getGroupUsers(school, QStringLiteral("roles"), QString()))) {
    // The box went to the students of her class (2학년 3반); the other
    // class's students are not among its receivers.
    if (m->userType == QLatin1String("2") && m->userGrade == QLatin1String("2") &&
        m->userClass == QLatin1String("3"))
      students << m;
    if (m->userType == QLatin1String("3")) guardians << m;
    if (m->userType == QLatin1String("1") && m->userCode != teacher->userCode) otherTeachers << m;
  }
  ASSERT_FALSE(students.isEmpty());
  HttpBoxHelper boxes;
  // The demo's field-trip box, sent to every student of the class room.
  BoxMainPtr box;
  for (const BoxMainPtr& b : run(boxes.getBox(school, teacher->userCode, std::nullopt)))
    if (b->title == QStringLiteral("현장체험학습 참가 안내")) box = b;
  ASSERT_NE(box, nullptr);

  const QList<BoxUserResponsePtr> all =
      run(boxes.getBoxResponses(box->boxCode, school, box->userCode, std::nullopt));
  EXPECT_EQ(all.size(), students.size());

  for (const UserPtr& s : std::as_const(students)) {
    SCOPED_TRACE(s->userCode.toStdString());
    actAs(s);
    const QList<BoxUserResponsePtr> own =
        run(boxes.getBoxResponses(box->boxCode, school, box->userCode, std::nullopt));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0]->userCode, s->userCode);
  }
  for (const UserPtr& g : std::as_const(guardians)) {
    actAs(g);
    EXPECT_TRUE(run(boxes.getBoxResponses(box->boxCode, school, box->userCode, std::nullopt)).isEmpty());
  }
  for (const UserPtr& t : std::as_const(otherTeachers)) {
    actAs(t);
    EXPECT_EQ(run(boxes.getBoxResponses(box->boxCode, school, box->userCode, std::nullopt)).size(),
              students.size());
  }

  // Without a credential nothing is read, even in the owner's name.
  actAs(std::make_shared<User>());
  tixo::models::model_hooks::setLoggedInUser([teacher] { return teacher; });
  EXPECT_TRUE(run(boxes.getBoxResponses(box->boxCode, school, box->userCode, std::nullopt)).isEmpty());
}

}  // namespace
