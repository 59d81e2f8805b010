#pragma once
// Shared fixtures of the export tests: the check screen's fixtures (a
// teacher, her students, a two-page A4 background), a box whose items
// cover every kind the exports treat apart, answers to it, the export
// hooks recorded, and readers of what was written (an archive's entries
// through libzip, a workbook's cells through python3-openpyxl).

#include "../box_check/box_check_support.h"

#include "box/check/response_check_view.h"
#include "box/export/box_export_hooks.h"
#include "models/model_group.h"
#include "state/veko_interface_provider.h"
#include "support/dialogs.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <memory>

namespace box_export_test {

using namespace box_check_test;

inline const char* kSignature =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 512 256\">"
    "<path d=\"M20 200 C 120 20, 240 20, 360 200\" stroke=\"black\" fill=\"none\" stroke-width=\"8\"/></svg>";

inline tixo::Json child(const char* type, const char* name, int page, int index, int parent, double px,
                        double py, double w, double h) {
  tixo::Json j = item(type, name, page, index, px, py, w, h);
  j["parentindex"] = parent;
  return j;
}

// A consent form: a name, a day, a consent mark, a signature, a radio
// group with two options, an approval box with one slot on page 1, and a
// name again on page 3.
inline BoxMainPtr consentBox() {
  auto box = BoxMain::reset(kGroup, kTeacher);
  box->boxCode = QStringLiteral("601");
  box->type = QStringLiteral("BOXMESSAGE");
  box->title = QStringLiteral("수련회 참가 동의서");
  box->contents = {item("text", "이름", 1, 0, 160, 220, 420, 70),
                   item("date", "날짜", 1, 1, 160, 340, 420, 70),
                   item("checkbox", "동의", 1, 2, 160, 460, 36, 36),
                   item("signature", "서명", 1, 3, 700, 1500, 400, 120),
                   item("radio", "버스", 1, 4, 160, 600, 300, 60),
                   child("checkbox", "탑승", 1, 5, 4, 0, 0, 36, 36),
                   child("checkbox", "미탑승", 1, 6, 4, 120, 0, 36, 36),
                   item("approval", "결재", 1, 7, 700, 200, 400, 120),
                   child("signature", "", 1, 8, 7, 0, 0, 200, 120),
                   item("text", "이름", 3, 9, 160, 220, 420, 70)};
  box->receivers.groupCode = kGroup;
  box->receivers.boxCode = box->boxCode;
  box->receivers.userCodeList = {QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23")};
  return box;
}

inline tixo::Json entry(int page, int index, int parent, const char* name, tixo::Json value) {
  return tixo::Json{
      {"pageindex", page}, {"index", index}, {"parentindex", parent}, {"name", name}, {"value", value}};
}

// One answer to the consent form; an unsigned answer has no signature.
inline BoxUserResponsePtr consentAnswer(const BoxMainPtr& box, const QString& user, const QString& status,
                                        const QString& name, bool signedIt = true) {
  auto r = BoxUserResponse::reset(QStringLiteral("8") + user, kGroup, kTeacher, user, box->boxCode);
  r->status = status;
  r->response = {entry(1, 0, -1, "이름", name.toStdString()),
                 entry(1, 1, -1, "날짜", "2024-03-05 00:00:00.000"),
                 entry(1, 2, -1, "동의", true),
                 entry(1, 3, -1, "서명", signedIt ? tixo::Json(kSignature) : tixo::Json()),
                 entry(1, 4, -1, "버스", nullptr),
                 entry(1, 5, 4, "탑승", true),
                 entry(1, 6, 4, "미탑승", false),
                 entry(1, 7, -1, "결재", nullptr),
                 entry(1, 8, 7, "", nullptr),
                 entry(3, 9, -1, "이름", name.toStdString())};
  r->setParentBox(box);
  return r;
}

// What the exports asked: the save dialog (answered by typing `answer`
// into it, or cancelled when there is none) and the alerts (closed with
// their button) are the shipped ones; the opening, the share sheet and the
// snacks go through the export hooks.
struct Recorded {
  QStringList dialogs;  // save dialog title + " | " + the name it offered
  QStringList opened;   // paths handed to the system
  QStringList snacks;   // text snacks
  QStringList alerts;
  int progressSnacks = 0;
  std::optional<QString> answer;  // what is typed into the save dialog (none: cancelled)
  tixo::test::DialogAnswerer answerer;
};

inline void installExportHooks(std::shared_ptr<Recorded> r) {
  std::weak_ptr<Recorded> weak = r;
  r->answerer.onSeen = [weak](const tixo::test::SeenDialog& d) {
    const std::shared_ptr<Recorded> held = weak.lock();
    if (!held) return;
    if (d.isFileDialog) {
      held->dialogs << d.title + QStringLiteral(" | ") + d.text;
    } else {
      held->alerts << d.text;
    }
  };
  r->answerer.fileFor = [weak](const tixo::test::SeenDialog&) {
    const std::shared_ptr<Recorded> held = weak.lock();
    return held && held->answer ? *held->answer : QString();
  };
  tixo::box::box_export_hooks::Hooks& h = tixo::box::box_export_hooks::hooks();
  h.openFile = [r](QString path) -> QCoro::Task<bool> {
    r->opened << path;
    co_return true;
  };
  h.shareFile = [](QString, QString, QString) -> QCoro::Task<> { co_return; };
  h.showTextSnack = [r](QWidget*, QString text) -> QCoro::Task<> {
    r->snacks << text;
    co_return;
  };
  h.showProgressSnack = [r](QWidget*, QString, QPointer<tixo::widgets::lib_veko_ui::VekoSnackCompleter>,
                            QPointer<tixo::widgets::lib_veko_ui::VekoProgressNotifier>) -> QCoro::Task<> {
    ++r->progressSnacks;
    co_return;
  };
}

// Runs a task to its end on the event loop.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    *o = co_await std::move(t);
  }(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value(); }, tixo::test::kWaitBound));
  return out->has_value() ? std::move(**out) : T{};
}
inline void run(QCoro::Task<> task) {
  auto done = std::make_shared<bool>(false);
  [[maybe_unused]] auto running = [](QCoro::Task<> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
    co_await std::move(t);
    *d = true;
  }(std::move(task), done);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return *done; }, tixo::test::kWaitBound));
}

struct ZipRead {
  QStringList names;
  QList<QByteArray> contents;
  bool ok = false;
};
inline ZipRead readZip(const QString& path) {
  ZipRead out;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return out;
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    out.names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(archive, zip_uint64_t(i), 0, &st);
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (f) {
      zip_fread(f, bytes.data(), st.size);
      zip_fclose(f);
    }
    out.contents << bytes;
  }
  zip_close(archive);
  out.ok = true;
  return out;
}

// What openpyxl reads of a workbook, one fact per line: "active=<title>",
// "sheets=<titles>", "cell <ref>=<value>", "fill <ref>=<rgb>",
// "font <ref>=<rgb> <bold>".
inline QStringList readWorkbook(const QString& path) {
  const QString script = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print("active=" + ws.title)
print("sheets=" + ",".join(wb.sheetnames))
for row in ws.iter_rows():
    for c in row:
        print("cell %s=%s" % (c.coordinate, "" if c.value is None else c.value))
        if c.row == 1:
            print("fill %s=%s" % (c.coordinate, c.fill.fgColor.rgb))
            print("font %s=%s %s" % (c.coordinate, c.font.color.rgb if c.font.color else None, c.font.b))
)");
  QProcess p;
  // The system's interpreter, where the Debian package put openpyxl (not
  // whatever python3 comes first on the path).
  const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                             ? QStringLiteral("/usr/bin/python3")
                             : QStringLiteral("python3");
  p.start(python, {QStringLiteral("-c"), script, path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "openpyxl: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace box_export_test
