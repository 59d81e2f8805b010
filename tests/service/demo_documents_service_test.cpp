// What the demonstration school's screens read from localservice: the text
// of a stored PDF page by page (the AI analysis of a response reads it),
// within the bounds of the service's PDF reads; meal photos that are
// pictures; and each teacher's own week ("나의 수업").

#include "api/http_helper.h"
#include "demo_school_support.h"
#include "pdf_bytes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace accounts_service_test {
namespace {

using tixo::api::HttpHelper;

class DemoDocuments : public DemoSchoolTest {
 public:
  void SetUp() override {
    DemoSchoolTest::SetUp();
    signInAs(teacher);
  }
  // The stored name of the consent form's background, as its box names it.
  QString consentForm() {
    return value(
               "SELECT json_extract(data, '$.canvas.hashcode') FROM boxes WHERE json_extract(data, "
               "'$.title') = ?1",
               {QStringLiteral("수련회 참가 동의서")})
        .value_or(QString());
  }
  // Writes a file among the service's uploads.
  bool storeFile(const QString& name, const QByteArray& bytes) {
    QFile out(QDir(data_.path()).filePath(QStringLiteral("files/") + name));
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
  }
  tixo::test::FetchResult extract(const QString& code) {
    return json(QStringLiteral("pdfextract"),
                Json{{"usercode", teacher.toStdString()}, {"code", code.toStdString()}});
  }
  static QStringList pagesOf(const tixo::test::FetchResult& r) {
    const Json answer = Json::parse(r.body.toStdString(), nullptr, false);
    if (!answer.is_object() || !answer.contains("result")) return {};
    return QString::fromStdString(answer["result"].value("result", std::string())).split(u'\f');
  }
  // Spaces aside: the words as printed, whatever spacing a reader infers.
  static QString unspaced(QString text) { return text.remove(u' ').remove(u'\n'); }
};

TEST_F(DemoDocuments, TheConsentFormsTextComesBackPageByPage) {
  const QString stored = consentForm();
  ASSERT_FALSE(stored.isEmpty());
  // The client names the file by its stored name; its stem does as well.
  for (const QString& code : {stored, stored.chopped(4)}) {
    const tixo::test::FetchResult answer = extract(code);
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const QStringList pages = pagesOf(answer);
    ASSERT_EQ(pages.size(), 2) << answer.body.toStdString();
    EXPECT_TRUE(unspaced(pages[0]).contains(QStringLiteral("수련회참가동의서"))) << pages[0].toStdString();
    EXPECT_TRUE(unspaced(pages[0]).contains(QStringLiteral("위학생의수련회참가에동의합니다.")));
    EXPECT_TRUE(unspaced(pages[0]).contains(QStringLiteral("푸른숲청소년수련원")));
    EXPECT_FALSE(unspaced(pages[0]).contains(QStringLiteral("안전수칙")));
    EXPECT_TRUE(unspaced(pages[1]).contains(QStringLiteral("수련회안전수칙")));
    EXPECT_TRUE(unspaced(pages[1]).contains(QStringLiteral("구명조끼")));
  }

  // The client's own call reads the same text.
  HttpHelper helper;
  const std::optional<QString> text = run(helper.pdfPageExtract(stored, teacher));
  ASSERT_TRUE(text);
  EXPECT_TRUE(unspaced(*text).contains(QStringLiteral("수련회참가동의서")));
}

TEST_F(DemoDocuments, PdfTextIsReadWithinTheBounds) {
  QList<QByteArray> many;
  for (int i = 0; i <= 100; ++i) many << "Page " + QByteArray::number(i + 1);
  ASSERT_TRUE(storeFile(QStringLiteral("latin.pdf"), tixo::test::textPdf({"Lunch menu", "Second page"})));
  ASSERT_TRUE(storeFile(QStringLiteral("many_pages.pdf"), tixo::test::textPdf(many)));
  ASSERT_TRUE(storeFile(QStringLiteral("not_a_pdf.pdf"), QByteArray("plain text, not a document")));
  {
    // Past the size bound before anything is parsed (a sparse file).
    QFile big(QDir(data_.path()).filePath(QStringLiteral("files/too_big.pdf")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.write(tixo::test::textPdf({"Big"})) > 0);
    ASSERT_TRUE(big.resize(33LL * 1024 * 1024));
  }

  const tixo::test::FetchResult latin = extract(QStringLiteral("latin"));
  ASSERT_EQ(latin.status, 200) << latin.body.toStdString();
  EXPECT_EQ(pagesOf(latin), (QStringList{QStringLiteral("Lunch menu"), QStringLiteral("Second page")}));

  const struct {
    const char* code;
    int status;
  } refused[] = {
      {"many_pages", 413},   // 101 pages
      {"too_big.pdf", 413},  // 33 MiB
      {"not_a_pdf", 422},    // not a document QtPdf reads
      {"nowhere", 404},      // no such file
      {"../latin", 400},     // not a plain stored name
      {"", 400},
  };
  for (const auto& c : refused) {
    const tixo::test::FetchResult answer = extract(QString::fromLatin1(c.code));
    EXPECT_EQ(answer.status, c.status) << c.code << ": " << answer.body.toStdString();
  }
  // The client reads a refusal as no text.
  HttpHelper helper;
  EXPECT_FALSE(run(helper.pdfPageExtract(QStringLiteral("many_pages"), teacher)));
}

TEST_F(DemoDocuments, OnlyPicturesAreStoredAsMealPhotos) {
  const QString picture = upload(tixo::test::pngPicture(), QStringLiteral(".png"));
  // A text file with a picture's name, stored as an upload.
  const QString text = upload("오늘의 급식: 제육볶음, 미역국", QStringLiteral(".jpg"));
  ASSERT_FALSE(picture.isEmpty() || text.isEmpty());

  HttpHelper helper;
  const QList<Json> meals = run(helper.getMealArticles(teacher, group, QStringLiteral("20240304")));
  ASSERT_EQ(meals.size(), 1);
  const QString mealcode = QString::fromStdString(meals[0]["mealcode"].get<std::string>());
  const auto photos = [](const QStringList& names) {
    Json list = Json::array();
    for (const QString& n : names)
      list.push_back(Json{{"content_type", "IMAGE"}, {"filename", n.toStdString()}});
    return QString::fromStdString(list.dump());
  };
  const auto store = [&](const QStringList& names) {
    return form(QStringLiteral("set_meal_article"), {{"groupcode", group},
                                                     {"usercode", teacher},
                                                     {"mealcode", mealcode},
                                                     {"override_images", photos(names)}});
  };
  const auto shown = [&] {
    return run(helper.getMealArticles(teacher, group, QStringLiteral("20240304")))[0]["override_images"];
  };

  const struct {
    const char* what;
    QStringList names;
  } refused[] = {
      {"a text file", {text}},
      {"a picture beside a text file", {picture, text}},
      {"a name no upload has", {QStringLiteral("lunch.jpg")}},
      {"an entry without a name", {QString()}},
  };
  for (const auto& c : refused) {
    const tixo::test::FetchResult answer = store(c.names);
    EXPECT_EQ(answer.status, 422) << c.what << ": " << answer.body.toStdString();
    EXPECT_EQ(shown(), Json::array()) << c.what;
  }

  // A picture is stored, by its stored name or its code.
  for (const QString& name : {picture, picture.section(u'.', 0, 0)}) {
    const tixo::test::FetchResult answer = store({name});
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    const Json now = shown();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0]["filename"], name.toStdString());
  }
  // A refused list leaves the stored photo as it was.
  EXPECT_EQ(store({text}).status, 422);
  EXPECT_EQ(shown().size(), 1u);
}

TEST_F(DemoDocuments, EachTeachersWeekIsHerOwnClasses) {
  // Monday to Friday, four periods; "" a free period.
  using Week = std::array<std::array<const char*, 4>, 5>;
  const struct {
    const char* email;
    Week week;
  } teachers[] = {
      // 국어 in 2-3 and 2-1.
      {"teacher@demo.tixo",
       {{{"2-3", "2-1", "", ""},
         {"", "", "2-1", "2-3"},
         {"", "", "", ""},
         {"2-3", "", "2-1", ""},
         {"", "", "", ""}}}},
      // 과학.
      {"teacher2@demo.tixo",
       {{{"", "", "", ""},
         {"2-3", "2-1", "", ""},
         {"", "", "", "2-1"},
         {"", "2-3", "", ""},
         {"", "", "", ""}}}},
  };
  HttpHelper helper;
  for (const auto& t : teachers) {
    SCOPED_TRACE(t.email);
    const QString code = accountCode(t.email);
    ASSERT_FALSE(code.isEmpty());
    signInAs(code);
    const QString subject =
        value("SELECT json_extract(data, '$.subject') FROM members WHERE groupcode = ?1 AND usercode = ?2",
              {group, code})
            .value_or(QString());
    const QList<Json> maps = run(helper.getTeacherTimetables(code, group, QStringLiteral("2024")));
    ASSERT_EQ(maps.size(), 1);
    const Json& days = maps[0]["days"];
    ASSERT_EQ(days.size(), 5u);
    for (size_t d = 0; d < 5; ++d) {
      ASSERT_EQ(days[d]["periods"].size(), 4u);
      for (size_t p = 0; p < 4; ++p) {
        const Json& slot = days[d]["periods"][p];
        const std::string expected = t.week[d][p];
        if (expected.empty()) {
          EXPECT_TRUE(slot.is_null()) << "day " << d << " period " << p << ": " << slot.dump();
        } else {
          EXPECT_EQ(slot.value("class", std::string()), expected) << "day " << d << " period " << p;
          EXPECT_EQ(slot.value("subject", std::string()), subject.toStdString());
        }
      }
    }
  }

  // A member who teaches none of the classes' subjects has no week.
  const QString staff = memberNamed(QStringLiteral("정하윤"));
  ASSERT_FALSE(staff.isEmpty());
  signInAs(staff);
  const QList<Json> none = run(helper.getTeacherTimetables(staff, group, QStringLiteral("2024")));
  ASSERT_EQ(none.size(), 1);
  EXPECT_EQ(none[0]["days"], Json::array());
}

}  // namespace
}  // namespace accounts_service_test
