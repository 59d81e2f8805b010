// The box editor against the real localservice: a box saved over a picked
// PDF is stored with its background, and opened again it downloads that
// background, shows its pages and loads its item.

#include "api/http_box_helper.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "view_support.h"

#include <QFile>

using namespace box_view_test;
using tixo::Json;

TEST(BoxServiceRoundTrip, ASavedBoxKeepsItsBackgroundAndItemsAndOpensAgain) {
  QTemporaryDir data;
  tixo::test::LocalServiceProcess service(data.path());
  ASSERT_NE(service.port(), 0) << service.errors().toStdString();
  tixo::api::test::pointApiAt(service.port());
  static UserPtr me = member(kMe, QStringLiteral("나"));
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  ASSERT_FALSE(tixo::test::actAs(data.path(), me->userCode).isEmpty());
  tixo::box::box_write_hooks::setSendBoxTask([](QStringList&, const Json&) {});
  DialogScript dialogs;
  QWidget context;  // shown: a dialog would stand in its window
  context.resize(800, 600);
  context.show();

  QTemporaryDir files;
  const QString pdf = makePdf(files.filePath(QStringLiteral("소풍 안내.pdf")));
  auto editor = std::make_shared<BoxEditSession>(BoxEditSession::Kind::editor, nullptr, boxes(),
                                                 ADMIN_CENTRAL_INSTANCE());
  editor->setContext(&context);
  editor->start();
  runToEnd(editor->openPickedPdf(pdf));
  editor->addItem();
  boxes().boxes.at(0)->name = QStringLiteral("보호자 서명");
  boxes().setPosition(0, QPointF(640, 900));
  runToEnd(editor->saveBox());
  ASSERT_TRUE(editor->isSaved()) << dialogs.snacks.join(QLatin1Char(',')).toStdString();
  const QString code = boxes().boxDocument->boxCode;
  bool numeric = false;
  code.toLongLong(&numeric);
  ASSERT_TRUE(numeric) << code.toStdString();

  // The server holds the box, its item and the background's code.
  tixo::api::HttpBoxHelper http;
  auto fetched = tixo::api::test::run(http.getBoxByCode(code, kGroup, kMe));
  ASSERT_TRUE(fetched->value && fetched->value->size() == 1);
  const BoxMainPtr stored = fetched->value->first();
  ASSERT_EQ(stored->contents.size(), 1);
  EXPECT_EQ(stored->contents.first()["name"], "보호자 서명");
  EXPECT_DOUBLE_EQ(stored->contents.first()["px"].get<double>(), 640);
  ASSERT_TRUE(stored->canvas && stored->canvas->hashcode);
  EXPECT_EQ(stored->canvas->filename, QStringLiteral("소풍 안내.pdf"));

  // Opened again: the background comes from the server.
  boxes().boxes.clear();
  auto reopened = std::make_shared<BoxEditSession>(BoxEditSession::Kind::editor, stored, boxes(),
                                                   ADMIN_CENTRAL_INSTANCE());
  reopened->setContext(&context);
  reopened->start();
  EXPECT_TRUE(reopened->isSaved());
  runToEnd(reopened->firstFrame(), 30s);
  ASSERT_TRUE(reopened->pdf().isOpen());
  EXPECT_TRUE(reopened->pdf().isFromMemory());
  EXPECT_EQ(reopened->pdf().pageCount(), 2);
  EXPECT_EQ(reopened->shownPageNumber(), 1);
  ASSERT_EQ(boxes().boxes.size(), 1);
  EXPECT_EQ(boxes().boxes.first()->name, QStringLiteral("보호자 서명"));
  EXPECT_EQ(boxes().undoBuffer.last().code, QStringLiteral("LOADS_BOX_DATA"));
  EXPECT_EQ(boxes().boxDocument->title, stored->title) << "a background from memory keeps the title";
  // A page change beyond the last page shows page 1; the navigation wraps.
  runToEnd(reopened->onPdfPageChanged(7));
  EXPECT_EQ(reopened->shownPageNumber(), 1);
  reopened->previousPage();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return reopened->shownPageNumber() == 2; }));
  reopened->nextPage();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return reopened->shownPageNumber() == 1; }));
  tixo::models::model_hooks::setLoggedInUser({});
  tixo::box::box_write_hooks::setSendBoxTask({});
}
