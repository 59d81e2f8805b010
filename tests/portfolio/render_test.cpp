// The portfolio pages drawn offscreen at phone and desktop widths, saved
// under screens/ beside the test program for a look.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/date_time.h"
#include "portfolio_support.h"
#include "records/portfolio/portfolio_information_panel.h"
#include "records/portfolio/portfolio_item_view.h"
#include "records/portfolio/portfolio_page_items.h"
#include "records/portfolio/portfolio_painting_view.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace portfolio_test;
using tixo::records::portfolio::BoxPaintingView;
using tixo::records::portfolio::BoxResponseInformationWidget;
using tixo::records::portfolio::MovableBoxScreen;

namespace {

// Draws the portfolio screens at a phone and a desktop width and saves each as a picture; only the
// number of item views is checked, so a change of look fails nothing. The first test puts six
// items into the process-wide box holder, builds an information panel above a painted form page,
// lays the item layer over that page and waits for its views. The second draws one stroke on a
// sketch layer. Items and frames are both given in a page space 1280 units wide, which ties the
// painted page, the items and the layer's scale together.
const char* kSignature =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 500 200\">"
    "<path d=\"M20 180 C 120 20, 240 20, 480 180\" stroke=\"black\" fill=\"none\" stroke-width=\"8\"/></svg>";

QString screensFolder() {
  const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(folder);
  return folder;
}

// A form page: printed labels and lines under the answers.
class FormPage : public QWidget {
 public:
  // The height is cut to whole pixels: 390 wide gives 551 high, 700 gives 989.
  explicit FormPage(int width) { resize(width, int(width * 1.414)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // This must be the same factor as the layer's scale option, or the frames drift away from the
    // items. At 390 pixels it is about 0.305, so a frame starting at 160 units is drawn at about
    // 49 pixels.
    const double s = width() / 1280.0;
    p.setPen(QColor(0x30, 0x30, 0x30));
    QFont f = font();
    // The floor keeps the pixel size above zero, which QFont requires. It takes effect below a
    // width of 256; at 390 the title gets 12 pixels.
    f.setPixelSize(std::max(8, int(40 * s)));
    p.setFont(f);
    p.drawText(QRectF(0, 60 * s, width(), 80 * s), Qt::AlignCenter, QStringLiteral("수련회 참가 동의서"));
    f.setPixelSize(std::max(7, int(26 * s)));
    p.setFont(f);
    // Labels and frames are paired by position, and the loop runs over the labels, so a new label
    // needs a frame at the same index.
    const QStringList labels = {QStringLiteral("이름"), QStringLiteral("날짜"), QStringLiteral("참가 동의"),
                                QStringLiteral("버스"), QStringLiteral("의견"), QStringLiteral("서명")};
    // The printed frames under the items of fillForm().
    const QList<QRectF> frames = {{160, 220, 420, 70}, {160, 340, 420, 70},  {160, 460, 36, 36},
                                  {160, 600, 420, 70}, {160, 740, 900, 200}, {160, 1040, 420, 120}};
    for (qsizetype i = 0; i < labels.size(); ++i) {
      const QRectF r = frames[i];
      // Drawing text at a point sets its baseline, here 30 units below the top of the frame.
      p.drawText(QPointF(30 * s, (r.top() + 30) * s), labels[i]);
      p.drawRect(QRectF(r.left() * s, r.top() * s, r.width() * s, r.height() * s));
    }
  }
};

// Adds one item per printed frame, with the same rectangles, to page 1, item()'s default. Call it
// once: a second call adds six more items, and the test expects six views.
void fillForm() {
  MovableBoxDataPtr name = item(QStringLiteral("text"), QRectF(160, 220, 420, 70));
  name->value = "김하늘";
  name->align = QStringLiteral("CENTER_LEFT");
  MovableBoxDataPtr day = item(QStringLiteral("date"), QRectF(160, 340, 420, 70));
  day->value = "2024-03-05";
  MovableBoxDataPtr agree = item(QStringLiteral("checkbox"), QRectF(160, 460, 36, 36));
  agree->value = true;
  MovableBoxDataPtr bus = item(QStringLiteral("list"), QRectF(160, 600, 420, 70));
  // A list item's own value stays null; the answer is the entry whose value is true.
  bus->listItems = {tixo::Json{{"name", "탑승"}, {"value", true}},
                    tixo::Json{{"name", "미탑승"}, {"value", false}}};
  MovableBoxDataPtr note = item(QStringLiteral("text"), QRectF(160, 740, 900, 200));
  note->align = QStringLiteral("TOP_LEFT");
  note->limitCount = 200;
  note->value = "멀미가 있어서 앞자리에 앉고 싶습니다. 준비물은 모두 챙기겠습니다.";
  MovableBoxDataPtr sign = item(QStringLiteral("signature"), QRectF(160, 1040, 420, 120));
  sign->value = kSignature;
}

}  // namespace

TEST(PortfolioRender, PageWithAnswersAndPanelAtPhoneAndDesktopWidths) {
  signIn(QStringLiteral("21"), QStringLiteral("김하늘"));
  fillForm();
  holder().setPreviewMode(true);
  auto box = std::make_shared<BoxMain>();
  box->boxCode = QStringLiteral("601");
  box->title = QStringLiteral("수련회 참가 동의서");
  box->desc = QStringLiteral("## 안내\n- 3월 5일까지 제출\n- **보호자 서명** 필수");
  holder().setDocument(box);
  // Answers for whatever code is asked, so the test needs no filled user pool.
  tixo::models::model_hooks::setPickUserFromPool([](const QString&, const QString& code, bool) {
    return std::make_shared<User>(
        User::Init{.groupCode = QStringLiteral("3"), .userCode = code, .userName = QStringLiteral("김하늘")});
  });
  auto response = std::make_shared<BoxUserResponse>();
  response->modifyDate = *tixo::DateTime::tryParse(QStringView(u"2024-03-04T06:30:00Z"));
  response->groupCode = QStringLiteral("3");
  response->userCode = QStringLiteral("21");
  response->setParentBox(box);
  for (const int width : {390, 1000}) {
    QWidget screen;
    screen.resize(width, width < 500 ? 844 : 1000);
    auto* column = new QVBoxLayout(&screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panel = new BoxResponseInformationWidget(response, &screen);
    panel->toggle();
    column->addWidget(panel, 0);
    // The desktop page is held at 700 pixels, narrower than its window, giving a scale of about
    // 0.547.
    const int pageWidth = width < 500 ? width : 700;
    auto* page = new FormPage(pageWidth);
    page->setFixedSize(pageWidth, int(pageWidth * 1.414));
    column->addWidget(page, 1, Qt::AlignHCenter | Qt::AlignTop);
    MovableBoxScreen::Options o;
    o.pageNumber = 1;
    o.scale = pageWidth / 1280.0;
    o.pageSize = QSizeF(pageWidth, pageWidth * 1.414);
    // The layer is a child of the page but in no layout, so it has to be sized by hand. The page
    // owns it, and the screen on the stack takes both down at the end of each round.
    auto* layer = new MovableBoxScreen(o, page);
    layer->resize(page->size());
    screen.show();
    // An expectation rather than an assertion, so the picture is still saved when views are
    // missing.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return layer->itemViews().size() == 6; }))
        << layer->itemViews().size();
    screen.grab().save(screensFolder() + QStringLiteral("/portfolio_page_%1.png").arg(width));
  }
}

TEST(PortfolioRender, SketchLayerAtPhoneAndDesktopWidths) {
  signIn(QStringLiteral("21"), QStringLiteral("김하늘"));
  holder().setPaintingMode(true);
  for (const int width : {390, 1000}) {
    BoxPaintingView layer(1, std::make_shared<BoxUserResponse>());
    layer.resize(width, width < 500 ? 844 : 760);
    layer.show();
    // The points are plain pixels, not scaled, and fit inside both sizes.
    layer.canvas()->drawStroke({QPointF(60, 100), QPointF(160, 180), QPointF(260, 140)});
    // For the picture alone: what it shows settles (layouts, fades) in this time.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(100));
    layer.grab().save(screensFolder() + QStringLiteral("/portfolio_sketch_%1.png").arg(width));
  }
}
