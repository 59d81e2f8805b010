#pragma once
// A fixture over the demonstration school of a fresh localservice: the codes
// of its people and rooms, and raw requests in the wire's shapes for what
// the client classes do not send as a test needs them. The teacher is a
// group administrator; the class room has every member; the teacher and the
// first student share a one-to-one room.

#include "accounts_service_support.h"
#include "support/service_credentials.h"

#include "upload_form.h"

#include <QUrlQuery>

namespace accounts_service_test {

class DemoSchoolTest : public AccountsServiceTest {
 public:
  void SetUp() override {
    startService(true);
    teacher = accountCode("teacher@demo.tixo");
    student1 = memberNamed(QStringLiteral("이서준"));
    student2 = memberNamed(QStringLiteral("최지우"));
    student3 = memberNamed(QStringLiteral("정민서"));
    group = value("SELECT groupcode FROM group_admins LIMIT 1").value_or(QString());
    classRoom = value("SELECT roomcode FROM rooms WHERE roomtype = '1' ORDER BY roomcode LIMIT 1")
                    .value_or(QString());
    pair = value("SELECT roomcode FROM rooms WHERE private = '3' LIMIT 1").value_or(QString());
    ASSERT_FALSE(teacher.isEmpty() || student1.isEmpty() || student2.isEmpty() || student3.isEmpty() ||
                 group.isEmpty() || classRoom.isEmpty() || pair.isEmpty());
  }

  StateReader reader() { return state(); }
  // The first column of the first row of the state, or nothing.
  std::optional<QString> value(const char* sql, const QStringList& values = {}) {
    return state().text(sql, values);
  }
  QString accountCode(const char* email) {
    return value("SELECT usercode FROM accounts WHERE email = ?1", {QString::fromLatin1(email)})
        .value_or(QString());
  }
  QString memberNamed(const QString& name) {
    return value("SELECT usercode FROM members WHERE json_extract(data, '$.username') = ?1", {name})
        .value_or(QString());
  }

  // The raw requests below, and the client's own calls, go out as this
  // user from now on (a credential minted for her); an empty code: as nobody.
  void actAs(const QString& usercode) {
    acting_ = usercode.isEmpty() ? QString() : credentialOf(usercode);
    presentAs(usercode);
  }
  // The same, with the client holding her as signed in (its calls name her
  // as their sender).
  void signInAs(const QString& usercode) {
    auto me = std::make_shared<User>();
    me->groupCode = group;
    me->userCode = usercode;
    signIn(me);
    actAs(usercode);
  }
  // The credential the raw requests present now (empty: none).
  QString acting() const { return acting_; }
  void presentRaw(const QString& credential) { acting_ = credential; }

  tixo::test::FetchResult post(const QString& path, const QByteArray& body, const QByteArray& type) {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/%2").arg(service_->port()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    if (!acting_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + acting_.toLatin1());
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    return tixo::test::fetch(request, "POST", body);
  }
  tixo::test::FetchResult form(const QString& path, const QList<std::pair<QString, QString>>& fields) {
    QUrlQuery query;
    for (const auto& [name, value] : fields) query.addQueryItem(name, value);
    return post(path, query.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
  }
  tixo::test::FetchResult json(const QString& path, const Json& body) {
    return post(path, QByteArray::fromStdString(body.dump()), "application/json");
  }

  // Stores the bytes as the client's upload does; the stored name the
  // service answers, or empty when it was not stored.
  QString upload(const QByteArray& bytes, const QString& extension, const QByteArray& kind = "IMAGE") {
    const tixo::test::UploadForm request = tixo::test::uploadForm(bytes, extension, kind);
    const tixo::test::FetchResult answer =
        post(QStringLiteral("upload_multiple_content"), request.body, request.contentType);
    const Json records = Json::parse(answer.body.toStdString(), nullptr, false);
    if (answer.status != 200 || !records.is_array() || records.empty()) return QString();
    return QString::fromStdString(records[0].value("filename", std::string()));
  }

  QString teacher, student1, student2, student3, group, classRoom, pair;

 private:
  QString acting_;
};

}  // namespace accounts_service_test
