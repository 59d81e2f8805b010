// The rules of the group screens: the picture crop, the board's grid, the
// invite-code length, search results, the member forms' fields and change
// objects, the invite-code card texts and the group page's change tracking.

#include "membership/group_rules.h"
#include "foundation/labels_locale.h"
#include "membership/group_edit_rules.h"
#include "membership/member_form_rules.h"
#include "membership_fixture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace membership_test {
namespace {

using tixo::membership::group_edit::CropRect;

// A picture size and the crop expected for it, written as x, y, width and height.
struct CropCase {
  int w, h;
  CropRect crop;
};

// For 4000x1000 the height is kept and the width is 1000 * 16 / 9 = 1777.8, rounded to 1778, with
// x = (4000 - 1778) / 2 = 1111. For 1000x4000 the width is kept and the height is 562.5, which
// rounds up to 563; the top edge then lies at 1719. The 3x1000 and 1x1 cases show that a very
// small side still gives a crop at least one pixel high.
TEST(GroupPicture, CropsACentred16By9RectangleRoundedHalfAwayFromZero) {
  const CropCase cases[] = {
      {4000, 1000, {1111, 0, 1778, 1000}},
      {1000, 4000, {0, 1719, 1000, 563}},
      {1920, 1080, {0, 0, 1920, 1080}},
      {16, 9, {0, 0, 16, 9}},
      {1, 1, {0, 0, 1, 1}},
      {3, 1000, {0, 499, 3, 2}},
  };
  for (const CropCase& c : cases) {
    const CropRect r = tixo::membership::group_edit::cropRect(c.w, c.h);
    EXPECT_EQ(r, c.crop) << c.w << "x" << c.h << " -> " << r.x << "," << r.y << "," << r.width << ","
                         << r.height;
    // Offset and size are both rounded, so their sum could pass the picture's edge by a pixel.
    // These two checks keep the rectangle inside the picture.
    EXPECT_LE(r.x + r.width, c.w);
    EXPECT_LE(r.y + r.height, c.h);
  }
}

TEST(GroupPicture, WritesA512By288JpegBesideThePickedName) {
  QTemporaryDir dir;
  const QString picked = dir.filePath(QStringLiteral("운동회 사진.png"));
  QImage wide(4000, 1000, QImage::Format_RGB32);
  wide.fill(Qt::darkGreen);
  ASSERT_TRUE(wide.save(picked));
  const QString prepared = tixo::membership::group_edit::prepareGroupPicture(picked);
  EXPECT_EQ(QFileInfo(prepared).fileName(), "운동회 사진_resized.jpg");
  // The result goes to the system's temporary directory and only borrows the picked file's base
  // name. The QTemporaryDir of this test does not cover it, so the test deletes it itself.
  EXPECT_EQ(QFileInfo(prepared).absolutePath(), QDir::temp().absolutePath());
  QImageReader reader(prepared);
  EXPECT_EQ(reader.format(), "jpeg");
  // The size is fixed whatever the source was, and it keeps the crop's shape: 512 * 9 / 16 = 288.
  EXPECT_EQ(reader.size(), QSize(512, 288));
  QFile::remove(prepared);

  const QString broken = dir.filePath(QStringLiteral("broken.png"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The name ends in .png but the bytes are no image, so decoding has to fail. The failure arrives
  // as a std::runtime_error with a Korean message, and returning normally counts as a test
  // failure.
  f.write("not a picture");
  f.close();
  try {
    tixo::membership::group_edit::prepareGroupPicture(broken);
    ADD_FAILURE() << "a broken picture was prepared";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "이미지 디코딩 실패");
  }
}

TEST(GroupBoard, ColumnsFollowTheWidth) {
  // The widths come in pairs around each step, the last pixel before it and the first one on it:
  // 599 and 600, 799 and 800, 1023 and 1024, 1279 and 1280. A step therefore belongs to the wider
  // grid.
  const struct {
    int width;
    tixo::membership::group_rules::BoardGrid grid;
  } cases[] = {{599, {4, 2}},  {600, {6, 3}},   {799, {6, 3}},   {800, {8, 3}},
               {1023, {8, 3}}, {1024, {10, 4}}, {1279, {10, 4}}, {1280, {12, 4}}};
  for (const auto& c : cases) EXPECT_EQ(tixo::membership::group_rules::boardGrid(c.width), c.grid) << c.width;
  EXPECT_EQ(tixo::membership::group_rules::boardLabel(GroupType::FAMILY), "가족모임");
  // A type without a label of its own falls back to its code.
  EXPECT_EQ(tixo::membership::group_rules::boardLabel(GroupType::UNDEFINED), "UNDEFINED");
}

// Length is the whole rule, exactly eight. The characters are not restricted, so the hyphen in
// "ABCD-EFG" passes.
TEST(InviteCodes, OnlyEightCharactersAreChecked) {
  EXPECT_FALSE(tixo::membership::group_rules::isCheckableCode("1234567"));
  EXPECT_TRUE(tixo::membership::group_rules::isCheckableCode("12345678"));
  EXPECT_FALSE(tixo::membership::group_rules::isCheckableCode("123456789"));
  EXPECT_TRUE(tixo::membership::group_rules::isCheckableCode("ABCD-EFG"));
  EXPECT_FALSE(tixo::membership::group_rules::isCheckableCode(""));
}

TEST(GroupSearch, DropsGroupZeroAndSortsByName) {
  // Group "0" has a name that would come first among the Korean ones, so leaving it in would show
  // at once. The order goes by character code and not by a language's rules: "Zeta" stands before
  // "alpha" because capitals come first, and Hangul follows the Latin letters.
  const QList<GroupMainPtr> answer = {group("3", "CORP", "하늘"), group("0", "CORP", "가"),
                                      group("4", "CORP", "Zeta"), group("5", "CORP", "alpha"),
                                      group("6", "CORP", "나무")};
  QStringList names;
  for (const GroupMainPtr& g : tixo::membership::group_rules::searchResults(answer)) names << g->groupName;
  EXPECT_EQ(names, (QStringList{"Zeta", "alpha", "나무", "하늘"}));
}

// --- the member forms ---

TEST(InvitationFormFields, FollowTheGroupKindAndUserType) {
  using tixo::membership::member_form::invitationFields;
  // At a university, user type "2" is asked for a grade but not for a class number. The number of
  // grades to choose from follows the kind of school: four, six or three.
  const auto university = invitationFields(GroupType::SCH_UNIVERSITY, "2");
  EXPECT_TRUE(university.grade);
  EXPECT_FALSE(university.classNumber);
  EXPECT_EQ(tixo::membership::member_form::gradeItems(GroupType::SCH_UNIVERSITY).size(), 4);
  EXPECT_EQ(tixo::membership::member_form::gradeItems(GroupType::SCH_ELEMENTARY).size(), 6);
  EXPECT_EQ(tixo::membership::member_form::gradeItems(GroupType::SCH_MIDDLE).size(), 3);
  const auto church = invitationFields(GroupType::CHURCH, "2");
  EXPECT_FALSE(church.grade || church.classNumber || church.department || church.subject);
  // User type "1" at a school gets department and subject in place of the grade.
  const auto teacher = invitationFields(GroupType::SCH_MIDDLE, "1");
  EXPECT_TRUE(teacher.department && teacher.subject);
  EXPECT_FALSE(teacher.grade);
  EXPECT_TRUE(invitationFields(GroupType::CORP, "2").department);
  EXPECT_FALSE(invitationFields(GroupType::CHURCH, "3").department);
  EXPECT_EQ(tixo::membership::member_form::userTypeLabel(GroupType::FAMILY, "2"), "손님");
  EXPECT_EQ(tixo::membership::member_form::userTypeLabel(GroupType::CORP, "1"), "임직원");
  // The same type number reads differently by group, and "7" still gets a general label instead of
  // an empty one.
  EXPECT_EQ(tixo::membership::member_form::userTypeLabel(GroupType::COMMUNITY, "7"), "일반회원");
}

TEST(InvitationFormResult, HoldsAllNineMembersTrimmed) {
  // Only four values are set. The result still has all nine keys, with empty strings for the unset
  // ones except usergrade, which becomes null. Comparing the text also fixes the order of the
  // keys.
  tixo::membership::member_form::InvitationValues v;
  v.username = QStringLiteral("  박지민 ");
  v.usertype = QStringLiteral("1");
  v.userclass = QStringLiteral(" 3 ");
  v.userdept = QStringLiteral("교무부");
  EXPECT_EQ(text(tixo::membership::member_form::invitationResult(v)),
            R"({"username":"박지민","userdescription":"","usertype":"1","usergrade":null,"userclass":"3",)"
            R"("usernumber":"","userdept":"교무부","userduty":"","usersubject":""})");
  // The function returns the message for a blank text and no value for a valid one, so having a
  // result means that the field is refused.
  EXPECT_EQ(tixo::membership::member_form::requiredText("   "),
            tixo::membership::member_form::kRequiredMessage);
  EXPECT_FALSE(tixo::membership::member_form::requiredText(" 가 ").has_value());
}

TEST(SelfUpdateChanges, CarryOnlyWhatChanged) {
  User record;
  record.userCode = QStringLiteral("7");
  record.userName = QStringLiteral("김하늘");
  record.userGrade = QStringLiteral("2");
  record.userDept = QStringLiteral("교무부");
  // Each field is a different case against the record. The name differs only in outer spaces and
  // is not a change, the grade goes from "2" to nothing, the department is equal, and the subject
  // is new.
  tixo::membership::member_form::SelfUpdateValues v;
  v.username = QStringLiteral(" 김하늘  ");
  v.grade = QString();  // "비담임"
  v.userdept = QStringLiteral("교무부");
  v.subject = QStringLiteral("국어");
  const Json school =
      tixo::membership::member_form::selfUpdateChanges(record, "G1", GroupType::SCH_MIDDLE, v, true);
  // The two codes say whose record it is and are not changes themselves. The cleared grade is sent
  // as an empty string, because a missing key would mean that it stays as it was.
  EXPECT_EQ(text(school), R"({"groupcode":"G1","usercode":"7","usergrade":"","subject":"국어"})");
  // Outside schools the school values are not compared.
  const Json corp = tixo::membership::member_form::selfUpdateChanges(record, "G1", GroupType::CORP, v, true);
  // In a company the grade is dropped from the comparison, while the subject is still sent.
  EXPECT_EQ(text(corp), R"({"groupcode":"G1","usercode":"7","subject":"국어"})");
  // The last argument says whether editing is allowed. With false, the same differences yield
  // nothing to update.
  const Json locked =
      tixo::membership::member_form::selfUpdateChanges(record, "G1", GroupType::SCH_MIDDLE, v, false);
  EXPECT_FALSE(tixo::membership::member_form::hasUpdates(locked));
  // Applied last, because it alters the record that the comparisons above rely on. The empty
  // string overwrites the old grade "2".
  tixo::membership::member_form::applyChanges(record, school);
  EXPECT_EQ(record.userGrade, "");
  EXPECT_EQ(record.userSubject, "국어");
  // The forms differ here: a church member of type "3" gets a department field when updating, but
  // none in the invitation form.
  EXPECT_EQ(tixo::membership::member_form::selfUpdateFields(GroupType::CHURCH, "3").departmentOnly, true);
  EXPECT_EQ(tixo::membership::member_form::selfUpdateFields(GroupType::SCH_UNIVERSITY, "2").studentBlock,
            true);
  // The first item stands for having no class in charge, the choice that the null grade represents
  // in the values above.
  EXPECT_EQ(tixo::membership::member_form::teacherGradeItems(GroupType::SCH_HIGH).first().label, "비담임");
}

// --- the invite-code card ---

TEST(InviteCodeCard, TextsByUserType) {
  const GroupMainPtr g = group("G1", "SCH_MIDDLE", "타익소중학교");
  User u;
  // The user's type alone picks the relation in the texts; name and group stay the same through
  // the whole test.
  u.userName = QStringLiteral("이서준");
  u.userType = QStringLiteral("1");
  EXPECT_EQ(tixo::membership::group_rules::helpComment(*g, u),
            "가족으로 등록할 사용자에게 초대코드를 전달해주세요. 수락하면 이서준 님의 프로필에 표시됩니다.");
  EXPECT_EQ(tixo::membership::group_rules::cardLine(*g, u),
            "타익소중학교에서 이서준 님이 가족로 초대했습니다.");
  u.userType = QStringLiteral("2");
  EXPECT_EQ(tixo::membership::group_rules::helpComment(*g, u),
            "보호자로 등록할 사용자에게 초대코드를 전달해주세요. 수락하면 타익소중학교 선생님이 이서준 님의 "
            "프로필을 "
            "올려보기로 확인할 수 있습니다.");
  EXPECT_EQ(tixo::membership::group_rules::cardLine(*g, u),
            "타익소중학교에서 이서준 님이 보호자로 초대했습니다.");
  u.userType = QStringLiteral("3");
  EXPECT_TRUE(tixo::membership::group_rules::helpComment(*g, u).startsWith("가족으로 등록할 사용자에게"));
  EXPECT_EQ(tixo::membership::group_rules::cardLine(*g, u),
            "타익소중학교에서 이서준 님이 가족으로 초대했습니다.");
  // With an unlisted type the help falls back to a short general sentence that holds no names,
  // while the card line falls back to the family wording.
  u.userType = QStringLiteral("9");
  EXPECT_EQ(tixo::membership::group_rules::helpComment(*g, u),
            "등록할 사용자에게 초대코드를 전달해주세요...");
  EXPECT_EQ(tixo::membership::group_rules::cardLine(*g, u),
            "타익소중학교에서 이서준 님이 가족으로 초대했습니다.");
  InviteCode code;
  code.invitationcode = QStringLiteral("12345678");
  // The invitation name goes between two underscores, so leaving it unset puts them side by side.
  EXPECT_EQ(tixo::membership::group_rules::savedCardName(code), "초대코드__12345678.png");
  // The name comes from input and ends up in a file name, where a slash would turn it into a path.
  code.invitationname = QStringLiteral("../x");
  EXPECT_FALSE(tixo::membership::group_rules::sharedCardName(code).contains(QLatin1Char('/')));
}

// In English the card's texts are English around the names, the names put
// in as they stand (a name holding "%1" stays as it is).
TEST(InviteCodeCard, TextsInEnglishKeepTheNamesAsTheyStand) {
  // The locale belongs to the whole process and other tests expect Korean texts, so it is set back
  // in the last line. The checks in between are EXPECTs, which do not leave the function, so that
  // line is reached even when one of them fails.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  const GroupMainPtr g = group("G1", "SCH_MIDDLE", "타익소중학교");
  User u;
  // With chained QString::arg() calls, a "%1" inside an inserted name would be taken for the next
  // place to fill. The expected texts below would then lose it.
  u.userName = QStringLiteral("이서준 %1");
  struct Case {
    const char* type;
    QString help;
    QString line;
  };
  const Case cases[] = {
      {"1",
       "Give this invitation code to the person you are adding as family. Once accepted, they appear on "
       "이서준 "
       "%1's profile.",
       "이서준 %1 of 타익소중학교 invites you as family."},
      {"2",
       "Give this invitation code to the person you are adding as guardian. Once accepted, the teachers of "
       "타익소중학교 can see them on 이서준 %1's profile.",
       "이서준 %1 of 타익소중학교 invites you as guardian."},
      {"9", "Give this invitation code to the person you are adding…",
       "이서준 %1 of 타익소중학교 invites you as family."},
  };
  for (const Case& c : cases) {
    u.userType = QString::fromLatin1(c.type);
    EXPECT_EQ(tixo::membership::group_rules::helpComment(*g, u), c.help) << c.type;
    EXPECT_EQ(tixo::membership::group_rules::cardLine(*g, u), c.line) << c.type;
  }
  InviteCode code;
  code.invitationcode = QStringLiteral("12345678");
  // The file name's prefix follows the language too, and the unset name again leaves two
  // underscores.
  EXPECT_EQ(tixo::membership::group_rules::savedCardName(code), "InviteCode__12345678.png");
  EXPECT_TRUE(tixo::membership::group_rules::shareText(*g, u, code)
                  .contains("이서준 %1 invited you to 타익소중학교."));
  EXPECT_EQ(tixo::membership::group_rules::boardLabel(GroupType::FAMILY), "Family");
  EXPECT_EQ(tixo::membership::member_form::typeName(GroupType::UNDEFINED), "Group");
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
}

// --- the group page's tracking ---

TEST(GroupEditTracking, TheFirstEditSaveCarriesProperties) {
  const GroupMainPtr g = group("G1", "SCH_MIDDLE", "타익소중학교");
  tixo::membership::group_edit::EditValues v = tixo::membership::group_edit::initialValues(*g);
  // The opening snapshot leaves out "permission", while a request body carries it. The two
  // therefore differ in "properties" from the start, whatever the user does.
  const Json opening = tixo::membership::group_edit::snapshotOf(v, false);
  EXPECT_FALSE(opening["properties"].contains("permission"));
  QSet<QString> changed;
  v.name = QStringLiteral("새 이름");
  // Tracking compares with the opening snapshot instead of remembering that something was typed: a
  // new name adds the key, and going back to the old name removes it.
  tixo::membership::group_edit::trackText(changed, "group_name", v.name, opening);
  EXPECT_EQ(changed, QSet<QString>{"group_name"});
  tixo::membership::group_edit::trackText(changed, "group_name", g->groupName, opening);
  EXPECT_TRUE(changed.isEmpty());

  // All switches share the one key "properties". Voice is flipped, then video, then voice is
  // flipped back; the key has to survive that last step, so the switches are compared as a group
  // and not one by one.
  v.voiceCall = !v.voiceCall;
  tixo::membership::group_edit::trackSwitches(changed, v, opening);
  v.videoCall = !v.videoCall;
  tixo::membership::group_edit::trackSwitches(changed, v, opening);
  v.voiceCall = !v.voiceCall;
  tixo::membership::group_edit::trackSwitches(changed, v, opening);
  EXPECT_EQ(changed, QSet<QString>{"properties"});  // video still differs

  // Video returns to its opening value, which leaves the name as the only real edit.
  v.videoCall = !v.videoCall;
  v.name = QStringLiteral("새 이름");
  const Json body = tixo::membership::group_edit::requestBody(v, false, "", "");
  Json fields = tixo::membership::group_edit::updatedFields(body, opening, false);
  QStringList keys;
  for (const auto& [k, value] : fields.items()) keys << QString::fromStdString(k);
  // "properties" comes along on the first save only because of the added permission part. Against
  // a snapshot that includes it, the same body leaves nothing to send.
  EXPECT_EQ(keys, (QStringList{"group_name", "properties"}));
  const Json saved = tixo::membership::group_edit::snapshotOf(v, true);
  EXPECT_TRUE(tixo::membership::group_edit::updatedFields(body, saved, false).empty());

  // A creation puts the admin's name and code in front and sends every field. Both switches were
  // flipped twice by now, so they show their opening values: voice on, video off.
  const Json create = tixo::membership::group_edit::requestBody(v, true, "김하늘", "7");
  EXPECT_EQ(
      text(create),
      R"({"adminusername":"김하늘","adminusercode":"7","group_type":"SCH_MIDDLE","group_name":"새 이름",)"
      R"("group_desc":"","group_image":"https://127.0.0.1:22319/getimage?type=group&code=G1","homepage":"",)"
      R"("properties":{"communication_method":{"voice_call":true,"video_call":false},"allow_userinfo_edit":false,)"
      R"("allow_use_schedule":true,"allow_use_edr":true,"edr_ai_model":"gpt-4o-mini",)"
      R"("available_time":{"start":null,"end":null},"announcement":{"show_writer":true},)"
      R"("permission":{"meal_admin_codes":[]}}})");
  QSet<QString> picture;
  // A picked picture is a local path and the snapshot holds the stored picture's address, so the
  // two differ and the key is added.
  tixo::membership::group_edit::trackPicture(picture, "/tmp/a.png", opening);
  EXPECT_EQ(picture, QSet<QString>{"group_image"});
}

}  // namespace
}  // namespace membership_test
