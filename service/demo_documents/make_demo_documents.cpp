// Writes the demo's printed documents at build time, beside its media:
// the consent form under the demo box (its page 1 carries the frames the
// box's items lie in, page 2 the camp's rules) and the school site's home
// letters. localservice runs without fonts of its own, so the pages are
// drawn here, with the build machine's Korean font embedded as text that
// readers (and the service's own text extraction) can read back.
//
//   make_demo_documents OUTDIR

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

// The box items' page space: 1280 units across an A4 page (1810 down).
constexpr double kPageUnits = 1280;
constexpr double kPageHeight = 1810;

// The consent form's items, as the demo box places them (families/demo_boxes.cpp).
constexpr QRectF kNameItem(160, 180, 420, 64);
constexpr QRectF kDateItem(160, 300, 420, 64);
constexpr QRectF kConsentItem(160, 400, 36, 36);

QFont font(double units, bool bold = false) {
  QFont f(QStringLiteral("NanumGothic"));
  f.setStyleStrategy(QFont::PreferOutline);
  f.setPixelSize(int(units));
  f.setBold(bold);
  return f;
}

const QColor kInk(0x20, 0x21, 0x24);
const QColor kLine(0xB8, 0xBE, 0xC8);
const QColor kBand(0xEE, 0xF2, 0xF8);

// Draws lines of text from the top-left point downwards; the point after them.
QPointF lines(QPainter& p, QPointF at, const QStringList& texts, double size, double gap, bool bold = false) {
  p.setFont(font(size, bold));
  p.setPen(kInk);
  for (const QString& text : texts) {
    p.drawText(QRectF(at.x(), at.y(), kPageUnits - at.x() - 80, size * 1.6), Qt::AlignLeft | Qt::AlignVCenter,
               text);
    at.ry() += size * 1.6 + gap;
  }
  return at;
}

void band(QPainter& p, const QString& school, const QString& title) {
  p.fillRect(QRectF(80, 50, kPageUnits - 160, 100), kBand);
  p.setPen(QPen(QColor(0x33, 0x5A, 0x99), 3));
  p.drawLine(QPointF(80, 150), QPointF(kPageUnits - 80, 150));
  p.setPen(kInk);
  p.setFont(font(22));
  p.drawText(QRectF(100, 56, kPageUnits - 200, 30), Qt::AlignLeft | Qt::AlignVCenter, school);
  p.setFont(font(40, true));
  p.drawText(QRectF(100, 86, kPageUnits - 200, 60), Qt::AlignLeft | Qt::AlignVCenter, title);
}

// A frame where an answer goes, with its caption at its left.
void frame(QPainter& p, const QRectF& item, const QString& caption) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(item);
  p.setFont(font(26, true));
  p.drawText(QRectF(80, item.top(), item.left() - 92, item.height()), Qt::AlignRight | Qt::AlignVCenter,
             caption);
}

void consentFormPage(QPainter& p) {
  band(p, QStringLiteral("타익소중학교"), QStringLiteral("수련회 참가 동의서"));
  frame(p, kNameItem, QStringLiteral("이름"));
  frame(p, kDateItem, QStringLiteral("날짜"));
  // The consent mark's box: the item's own square, so the mark drawn in
  // the middle of the item sits in it.
  p.setPen(QPen(kInk, 2));
  p.drawRect(kConsentItem);
  p.setFont(font(26));
  p.drawText(QRectF(kConsentItem.right() + 20, kConsentItem.top() - 6, 900, kConsentItem.height() + 12),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("위 학생의 수련회 참가에 동의합니다."));
  p.setPen(QPen(kLine, 1));
  p.drawLine(QPointF(80, 480), QPointF(kPageUnits - 80, 480));
  lines(p, QPointF(100, 510),
        {QStringLiteral("1. 일정: 5월 15일(수)부터 17일(금)까지, 2박 3일"),
         QStringLiteral("2. 장소: 푸른숲 청소년수련원"), QStringLiteral("3. 모이는 곳: 8시 30분, 학교 정문"),
         QStringLiteral("4. 준비물: 세면도구, 여벌 옷, 개인 상비약, 물병"),
         QStringLiteral("5. 참가비: 학교에서 지원합니다.")},
        26, 14);
  lines(p, QPointF(100, 900),
        {QStringLiteral("보호자께서는 이름과 날짜를 적고 동의에 표시하여"),
         QStringLiteral("5월 10일(금)까지 담임 선생님께 보내 주세요.")},
        26, 10);
  p.setFont(font(30, true));
  p.drawText(QRectF(80, 1600, kPageUnits - 160, 60), Qt::AlignCenter, QStringLiteral("타익소중학교장"));
}

void campRulesPage(QPainter& p) {
  band(p, QStringLiteral("타익소중학교"), QStringLiteral("수련회 안전 수칙"));
  lines(p, QPointF(100, 200),
        {QStringLiteral("1. 모든 활동은 지도 선생님과 함께합니다."),
         QStringLiteral("2. 숙소 밖으로 나갈 때에는 반드시 알립니다."),
         QStringLiteral("3. 물놀이는 정해진 곳에서 구명조끼를 입고 합니다."),
         QStringLiteral("4. 몸이 아프면 바로 보건 선생님께 말합니다."),
         QStringLiteral("5. 밤 10시에는 모두 잠자리에 듭니다.")},
        26, 16);
}

struct Letter {
  const char* file;
  const char* title;
  QStringList body;
  const char* slip;
};

void letterPage(QPainter& p, const Letter& letter) {
  band(p, QStringLiteral("타익소중학교 가정통신문"), QString::fromUtf8(letter.title));
  const QPointF after = lines(p, QPointF(100, 200), letter.body, 26, 12);
  // The slip the family sends back.
  const double top = after.y() + 60;
  p.setPen(QPen(kLine, 2, Qt::DashLine));
  p.drawLine(QPointF(80, top), QPointF(kPageUnits - 80, top));
  p.setPen(QPen(kInk, 2));
  p.drawRect(QRectF(100, top + 40, kPageUnits - 200, 260));
  lines(p, QPointF(130, top + 60),
        {QString::fromUtf8(letter.slip), QStringLiteral("학생 이름:                    보호자 서명:")}, 26,
        40);
  p.setFont(font(30, true));
  p.drawText(QRectF(80, 1600, kPageUnits - 160, 60), Qt::AlignCenter, QStringLiteral("타익소중학교장"));
}

// One PDF of A4 pages drawn in the page space.
bool writePdf(const QString& path, const QString& title, const QList<std::function<void(QPainter&)>>& pages) {
  QPdfWriter writer(path);
  writer.setTitle(title);
  writer.setCreator(QStringLiteral("tixo demo"));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter p(&writer);
  if (!p.isActive()) return false;
  const double scale = writer.width() / kPageUnits;
  for (qsizetype i = 0; i < pages.size(); ++i) {
    if (i > 0) writer.newPage();
    p.save();
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, kPageUnits, kPageHeight), Qt::white);
    pages[i](p);
    p.restore();
  }
  return p.end();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_documents OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  bool ok = writePdf(out + QStringLiteral("/consent_form.pdf"), QStringLiteral("수련회 참가 동의서"),
                     {consentFormPage, campRulesPage});
  const Letter letters[] = {
      {"home_letter_21.pdf",
       "학부모 상담 주간 안내",
       {QStringLiteral("학부모님께,"),
        QStringLiteral("다음 주 월요일부터 금요일까지 학부모 상담 주간을 운영합니다."),
        QStringLiteral("원하시는 날짜와 방법(방문, 전화)을 아래 회신서에 적어"),
        QStringLiteral("담임 선생님께 보내 주세요.")},
       "상담 희망: 날짜 (        )   방법 (방문 / 전화)"},
      {"home_letter_20.pdf",
       "현장체험학습 참가 동의서",
       {QStringLiteral("학부모님께,"), QStringLiteral("현장체험학습 참가 동의서를 보내 드립니다."),
        QStringLiteral("아래 회신서에 서명하신 뒤 금요일까지 제출해 주세요.")},
       "위 학생의 현장체험학습 참가에 (동의함 / 동의하지 않음)"},
  };
  for (const Letter& letter : letters) {
    ok = writePdf(out + QLatin1Char('/') + QString::fromUtf8(letter.file), QString::fromUtf8(letter.title),
                  {[&letter](QPainter& p) { letterPage(p, letter); }}) &&
         ok;
  }
  return ok ? 0 : 1;
}
