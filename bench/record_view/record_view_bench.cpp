// The school-record editor over a large record, on the offscreen platform:
// opening the record (reading the outline from the record holders and
// laying it out) to the first painted screen, then scrolling through the
// whole record one wheel step a frame.
//
//   record_view_bench           30 students, 40 activities, 2 notes each (2,400 notes)
//   record_view_bench --smoke   10 students, 8 activities (CI)
//
// The notes are 50 to 400 characters of Korean text. Nothing talks to a
// server: the holders are filled directly.
//
// Targets (Release): first screen under 150 ms, worst frame under 16 ms.

#include "records/editor/edr_editor_view.h"
#include "state/edr_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kWheelStep = 120;
// Ties the data together: the tabs and members carry this code as their edrcode, and main passes
// the same code to reload.
const QString kRecord = QStringLiteral("1000");

const char* const kPhrases[] = {
    "수업 시간에 적극적으로 참여하며 ",           "친구들의 의견을 경청하고 존중하는 태도를 보임. ",
    "모둠 활동에서 역할을 책임감 있게 수행함. ",  "자료를 찾아 정리하는 능력이 뛰어나고 ",
    "발표할 때 자신의 생각을 조리 있게 말함. ",   "환경 보호에 관심이 많아 캠페인을 기획함. ",
    "학급 회의에서 건설적인 제안을 여러 번 함. ", "어려운 문제도 끝까지 해결하려는 끈기를 보임. ",
};

// The length falls between 50 and 400, since the remainder by 351 is 0 to 350. Whole phrases are
// appended until the text is long enough, then the surplus is cut, so a note can end in the middle
// of a phrase.
QString noteText(std::mt19937& random) {
  const int length = 50 + int(random() % 351);
  QString text;
  while (text.size() < length) text += QString::fromUtf8(kPhrases[random() % std::size(kPhrases)]);
  return text.left(length);
}

// Builds one outline level through the record's own fromJson. The parent key differs by level:
// edrcode for tabs, tabcode for sections, sectioncode for activities.
template <typename Rec>
std::shared_ptr<Rec> outline(const QString& code, const char* parentKey, const QString& parent, int order,
                             const QString& title) {
  tixo::Json map = tixo::Json::object();
  map["no"] = code.toStdString();
  map[parentKey] = parent.toStdString();
  map["title"] = title.toStdString();
  map["displayorder"] = order;
  map["modifydate"] = "2024-03-01T00:00:00.000Z";
  return Rec::fromJson(map);
}

void fill(int students, int activities, int notesPer) {
  // The fixed seed gives each run with the same sizes the same notes, so timings from different
  // runs compare like with like.
  std::mt19937 random(20240301);
  EDR_MAIN_INSTANCE().setCurrentEdrCode(kRecord);
  QList<EdrTabPtr> tabs;
  QList<EdrSectionPtr> sections;
  QList<EdrActivityPtr> acts;
  QList<EdrActivityContentPtr> notes;
  QList<EdrUserPtr> members;
  for (int t = 0; t < 2; ++t)
    tabs << outline<EdrTab>(QString::number(2000 + t), "edrcode", kRecord, t,
                            QStringLiteral("영역 %1").arg(t + 1));
  constexpr int kSections = 4;
  // Integer division puts sections 3000 and 3001 under tab 2000, and 3002 and 3003 under 2001.
  // More sections need more tabs too: s = 4 would name tab 2002, which is not created.
  for (int s = 0; s < kSections; ++s)
    sections << outline<EdrSection>(QString::number(3000 + s), "tabcode", QString::number(2000 + s / 2), s,
                                    QStringLiteral("세부 항목 %1").arg(s + 1));
  // Activities are dealt to the sections in turn: a = 5 goes to section 3001.
  for (int a = 0; a < activities; ++a)
    acts << outline<EdrActivity>(QString::number(4000 + a), "sectioncode",
                                 QString::number(3000 + a % kSections), a,
                                 QStringLiteral("활동 %1").arg(a + 1));
  // Notes refer to a student by usercode (500 + m), not by no, so this numbering must match the
  // one in the note loop below.
  for (int m = 0; m < students; ++m) {
    auto u = std::make_shared<EdrUser>();
    u->no = QString::number(m + 1);
    u->edrcode = kRecord;
    u->usercode = QString::number(500 + m);
    u->username = QStringLiteral("학생%1").arg(m + 1);
    u->usergrade = QStringLiteral("2");
    u->userclass = QStringLiteral("3");
    u->usernumber = QString::number(m + 1);
    members << u;
  }
  // Runs on through all three loops, so no two notes share a number, while displayorder restarts
  // at 0 for each student within an activity.
  int code = 1;
  for (int a = 0; a < activities; ++a) {
    for (int m = 0; m < students; ++m) {
      for (int n = 0; n < notesPer; ++n) {
        auto note = std::make_shared<EdrActivityContent>();
        note->no = QString::number(code++);
        note->activitycode = QString::number(4000 + a);
        note->studentusercode = QString::number(500 + m);
        note->content = noteText(random);
        note->displayorder = n;
        notes << note;
      }
    }
  }
  EDR_TAB_INSTANCE().mergeByCode(tabs);
  EDR_SECTION_INSTANCE().mergeByCode(sections);
  EDR_ACTIVITY_INSTANCE().mergeByCode(acts);
  EDR_ACTIVITY_CONTENT_INSTANCE().mergeByCode(notes);
  EDR_USER_INSTANCE().mergeByCode(members);
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication is constructed, because that is when Qt chooses its platform
  // plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  bool smoke = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
  QApplication app(argc, argv);
  const int students = smoke ? 10 : 30;
  const int activities = smoke ? 8 : 40;
  constexpr int kNotesPer = 2;
  fill(students, activities, kNotesPer);

  QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  tixo::records::editor::edr_editor::EditorView view;
  view.resize(kWidth, kHeight);
  // Started after the view is constructed and resized, so the first-screen figure covers show,
  // reload, one pass of events and a full render.
  QElapsedTimer opening;
  opening.start();
  view.show();
  view.reload(kRecord, tixo::records::editor::edr_editor::processHolders());
  QCoreApplication::processEvents();
  {
    QPainter p(&frame);
    view.render(&p);
  }
  const double firstScreen = ms(opening);

  // The rest of the outline is laid out in the event loop's idle turns.
  QElapsedTimer wait;
  wait.start();
  // The layout counts as finished once 20 event passes leave the scroll range unchanged. After 10
  // seconds the loop gives up and the scroll runs over whatever range exists by then.
  while (wait.elapsed() < 10'000) {
    const int before = view.verticalScrollBar()->maximum();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    if (view.verticalScrollBar()->maximum() == before) break;
  }
  const double laidOut = ms(opening);

  // Scroll through the whole record, one wheel step a frame; what is
  // posted meanwhile is handled between frames, as the event loop does.
  std::vector<double> frames;
  QScrollBar* bar = view.verticalScrollBar();
  QWidget* viewport = view.viewport();
  QImage listFrame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  // The maximum is read again at each step, as events handled in between may change it. A steady
  // maximum of 1000 gives nine frames, at 0 to 960.
  for (int y = 0; y <= bar->maximum(); y += kWheelStep) {
    // Handled before the timer starts, so a frame's figure holds only the scroll and the render.
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    bar->setValue(y);
    viewport->render(&listFrame);
    frames.push_back(ms(t));
  }
  const double worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  // With an even count this takes the upper of the two middle values: index 5 of 10 frames.
  const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  std::printf("record: %d students, %d activities, %d notes, %d rows, %d px\n", students, activities,
              students * activities * kNotesPer, view.rowModel()->rowCount(), bar->maximum() + kHeight);
  std::printf("first screen: %.1f ms (target 150 ms); whole outline laid out after %.1f ms\n", firstScreen,
              laidOut);
  std::printf("scroll frames: %zu, median %.2f ms, worst %.2f ms (target 16 ms)\n", frames.size(), median,
              worst);
  // A ratio below 1 meets the target: 120 ms prints 0.80. The ratios are only printed and do not
  // affect the exit code.
  std::printf("ratio first screen / 150 ms: %.2f\n", firstScreen / 150.0);
  std::printf("ratio worst frame / 16 ms: %.2f\n", worst / 16.0);
  return 0;
}
