/*
 * Replaces the record and screen hooks with in-memory ones and builds the people, box and answers
 * that the tests run against. installPool fills one pool shared by the whole program; the user
 * hooks and answer() read it, so it runs before answers are made if their names are to come from
 * the pool. poolAnswers then hands the box and its answers to the BOX_INTERFACE_PROVIDER
 * singleton, where the screen tests expect them. Hooks and singletons outlive a test, so a test
 * that calls installBackground sets those hooks back to empty ones when it ends.
 */
#pragma once
// Shared fixtures of the check screen tests: a teacher who sent a box
// message to her students, its items on two pages, answers of each status,
// a small user pool behind the record hooks, and a generated PDF
// background.

#include "box/check/check_hooks.h"
#include "box/model/model_box_main.h"
#include "box/model/movable_box_model.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "support/dialogs.h"
#include "support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace box_check_test {

inline const QString kGroup = QStringLiteral("3");
inline const QString kTeacher = QStringLiteral("7");

// Makes a new User at each call, so a test may copy and alter the result without touching the
// pool. Compare two teachers by userCode, not by pointer.
inline UserPtr teacher() {
  return std::make_shared<User>(User::Init{.groupCode = kGroup,
                                           .userCode = kTeacher,
                                           .userName = QStringLiteral("박선생"),
                                           .userType = QStringLiteral("1"),
                                           .userDept = QStringLiteral("3학년부")});
}

// Grade, class and number are the same for the whole cast, so a student's subtitle reads 3-2-15
// whichever code and name are passed.
inline UserPtr student(const QString& code, const QString& name) {
  return std::make_shared<User>(User::Init{.groupCode = kGroup,
                                           .userCode = code,
                                           .userName = name,
                                           .userGrade = QStringLiteral("3"),
                                           .userClass = QStringLiteral("2"),
                                           .userNumber = QStringLiteral("15"),
                                           .userType = QStringLiteral("2")});
}

// The pool the record hooks answer from; the signed-in member.
struct Pool {
  QHash<QString, UserPtr> users;
  UserPtr me;
};
// The static local in an inline function is one object for the program, built at first use. The
// hooks capture nothing and read through here, so they see whatever the latest installPool stored.
inline Pool& pool() {
  static Pool p;
  return p;
}

// Clears first, so people from an earlier test do not linger. The signed-in user must not be null,
// as its code is read, and is inserted last: signing in as code 7 replaces the pooled teacher,
// which makes the pool entry and me the same object.
inline void installPool(UserPtr signedIn) {
  Pool& p = pool();
  p.users.clear();
  for (UserPtr u : {teacher(), student(QStringLiteral("21"), QStringLiteral("김하늘")),
                    student(QStringLiteral("22"), QStringLiteral("이서준")),
                    student(QStringLiteral("23"), QStringLiteral("최유나"))})
    p.users.insert(u->userCode, u);
  p.me = signedIn;
  p.users.insert(signedIn->userCode, signedIn);
  tixo::models::model_hooks::setLoggedInUser([] { return pool().me; });
  // The lookup goes by user code and ignores the group. A code outside the pool, such as 24, gets
  // a placeholder built from the group and code asked for.
  tixo::models::model_hooks::setPickUserFromPool([](const QString& g, const QString& u, bool) {
    const UserPtr found = pool().users.value(u);
    return found ? found : tixo::models::model_hooks::placeholderUser(g, u);
  });
}

inline tixo::Json item(const char* type, const char* name, int page, int index, double px, double py,
                       double w, double h) {
  MovableBoxData d;
  d.type = QString::fromUtf8(type);
  d.name = QString::fromUtf8(name);
  d.pageIndex = page;
  d.index = index;
  d.px = px;
  d.py = py;
  d.width = w;
  d.height = h;
  d.color = 0xFFBFCDDE;
  return d.toJson();
}

// The teacher's box message: a name, a day, a consent mark and a signature
// on page 1, a name again on page 2.
inline BoxMainPtr messageBox() {
  auto box = BoxMain::reset(kGroup, kTeacher);
  box->boxCode = QStringLiteral("501");
  box->type = QStringLiteral("BOXMESSAGE");
  box->title = QStringLiteral("현장체험학습 신청서");
  // The index runs on across pages, so the Name on page 2 is 4, not 0. answer() repeats these page
  // and index pairs, so a change here needs the same change there.
  box->contents = {
      item("text", "Name", 1, 0, 160, 220, 420, 70), item("date", "Day", 1, 1, 160, 340, 420, 70),
      item("checkbox", "Agree", 1, 2, 160, 460, 36, 36), item("signature", "Sign", 1, 3, 700, 1500, 400, 120),
      item("text", "Name", 2, 4, 160, 220, 420, 70)};
  box->receivers.groupCode = kGroup;
  box->receivers.boxCode = box->boxCode;
  box->receivers.userCodeList = {QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")};
  return box;
}

// The status does not shape the values: an UNREAD answer carries the same five entries as a DONE
// one. The first argument of reset is 9 joined to the user code, 21 giving 921, so two answers of
// one student share it.
inline BoxUserResponsePtr answer(const BoxMainPtr& box, const QString& user, const QString& status) {
  auto r = BoxUserResponse::reset(QStringLiteral("9") + user, kGroup, kTeacher, user, box->boxCode);
  r->status = status;
  // The contains() check keeps a missing code from being dereferenced as a null pointer; it also
  // lets the rule tests call this without installPool.
  const QString name =
      pool().users.contains(user) ? pool().users.value(user)->userName : QStringLiteral("김하늘");
  // The last value is the text "null", not a JSON null; the data sheet must show it as an empty
  // cell.
  r->response = {
      tixo::Json{{"pageindex", 1},
                 {"index", 0},
                 {"parentindex", -1},
                 {"name", "Name"},
                 {"value", name.toStdString()}},
      tixo::Json{{"pageindex", 1},
                 {"index", 1},
                 {"parentindex", -1},
                 {"name", "Day"},
                 {"value", "2024-03-05 00:00:00.000"}},
      tixo::Json{{"pageindex", 1}, {"index", 2}, {"parentindex", -1}, {"name", "Agree"}, {"value", true}},
      tixo::Json{{"pageindex", 1}, {"index", 3}, {"parentindex", -1}, {"name", "Sign"}, {"value", "<svg/>"}},
      tixo::Json{{"pageindex", 2}, {"index", 4}, {"parentindex", -1}, {"name", "Name"}, {"value", "null"}}};
  r->setParentBox(box);
  return r;
}

// The box and its answers as the pools hold them after a sync; the box's
// responseList is gathered from there.
inline void poolAnswers(const BoxMainPtr& box, const QList<BoxUserResponsePtr>& answers) {
  BOX_INTERFACE_PROVIDER& h = BOX_INTERFACE_PROVIDER::instance();
  h.setUserBoxPool({box});
  h.addAllUserRCVBoxPool(answers);
  // Set by hand as well, so responseList[0] is the first answer passed in.
  box->responseList = answers;
}

// A two-page A4 PDF with faint print lines.
inline QByteArray twoPagePdf() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the painter, then the writer, before the buffer is read. The
    // document is completed when painting ends, so reading earlier would give a truncated PDF.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one painter unit is one point, which makes an A4 sheet about 595 by 842
    // units.
    writer.setResolution(72);
    QPainter p(&writer);
    for (int page = 1; page <= 2; ++page) {
      // The writer starts with its first page open; a newPage for page 1 too would leave a blank
      // sheet in front.
      if (page > 1) writer.newPage();
      p.setPen(QColor(0, 0, 0, 60));
      for (int y = 60; y < 800; y += 40) p.drawLine(40, y, 555, y);
      p.setPen(Qt::black);
      p.drawText(40, 40, QStringLiteral("Field trip form, page %1").arg(page));
    }
  }
  return buffer.data();
}

inline void installBackground() {
  // These coroutines finish without waiting for anything, so no test reaches a server. The sync
  // hook answers false and leaves the pools as poolAnswers filled them; the status hook answers
  // true without changing the answer.
  tixo::box::box_check_hooks::setDownloadBackground(
      [](BoxMainPtr) -> QCoro::Task<std::optional<QByteArray>> { co_return twoPagePdf(); });
  tixo::box::box_check_hooks::setFetchResponses([](BoxMainPtr) -> QCoro::Task<> { co_return; });
  tixo::box::box_check_hooks::setSyncBoxPools([](QString, QString) -> QCoro::Task<bool> { co_return false; });
  tixo::box::box_check_hooks::setMarkResponseStatus(
      [](BoxUserResponsePtr, QString) -> QCoro::Task<bool> { co_return true; });
}

inline QString screenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  // mkpath also succeeds when the directory exists, so this can run before each picture.
  QDir().mkpath(dir);
  return dir;
}

// Pending layout and paint events run first, so the grab shows the current state. A picture of the
// same name is overwritten, which is why callers put the width in the name.
inline bool savePng(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  return widget->grab().save(screenDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace box_check_test
