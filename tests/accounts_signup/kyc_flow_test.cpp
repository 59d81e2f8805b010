// The identity-check button's exchange against a loopback service and the
// certification page played by the test: the request bodies, the consent
// rules, the gateway result, the closes, and a service that never answers.

#include "accounts/kyc_gateway.h"
#include "accounts/kyc_gateway_button.h"
#include "accounts/kyc_gateway_flow.h"
#include "accounts/signup_page_result.h"
#include "platform/web_view.h"
#include "sidepages/legal_pages.h"
#include "sidepages/sidepages_install.h"
#include "signup_test_support.h"
#include "support/fake_http_server.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "widgets/safe_html_view.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_nav_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;
using namespace std::chrono_literals;

// The consents each question answers, in turn; nothing is a cancel.
std::deque<std::optional<KycConsents>>& scriptedConsents() {
  // Shared by the tests of this process, hence cleared in SetUp(): an answer left unused would
  // otherwise go to the next test's first question.
  static std::deque<std::optional<KycConsents>> answers;
  return answers;
}
int& consentQuestions() {
  static int asked = 0;
  return asked;
}

// Takes the place of the consents dialog and ignores the consents it is given. An exhausted script
// counts as a cancel, so a question the test did not plan ends the check instead of hanging it.
QCoro::Task<std::optional<KycConsents>> askScripted(QWidget*, KycConsents) {
  ++consentQuestions();
  std::optional<KycConsents> answer;
  if (!scriptedConsents().empty()) {
    answer = scriptedConsents().front();
    scriptedConsents().pop_front();
  }
  co_return answer;
}

// In the order of the dialog's boxes: service, privacy, location, marketing, push. The first two
// are the required ones.
KycConsents requiredOnly() { return {true, true, false, false, false}; }

// The test plays the certification page. The flow pushes it with the number of a result slot, and
// settling that slot is the page handing back its result. HostPage stands for the page holding the
// button, Root for what is beneath it.
class KycFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server_.port());
    signInAs(QStringLiteral("57"));
    scriptedConsents().clear();
    consentQuestions() = 0;
    kycHooks().askConsents = &askScripted;
    nav_.nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
    nav_.nav.push(tixo::test::screenNamed(QStringLiteral("HostPage")));
    server_.setAnswer("/kyc/start", FakeAnswer::json(R"({"merchantUid": "mid_1"})"));
    server_.setAnswer("/guardian/start", FakeAnswer::json(R"({"gvToken": "gv_1", "merchantUid": "mid_2"})"));
    server_.setAnswer("/kyc/verify", FakeAnswer::json(R"({"ok": true, "age": 20, "pk": 5})"));
    server_.setAnswer("/guardian/verify", FakeAnswer::json(R"({"ok": true, "guardian_age": 40})"));
  }
  // The hook is process-wide, so the real dialog is put back for the tests that follow.
  void TearDown() override { kycHooks().askConsents = &askConsentsWithDialog; }

  // Starts a check and waits until the certification page is pushed.
  quint64 startUntilPage(KycFlow& flow, std::unique_ptr<Running>& run) {
    // Also stops waiting when the flow ends without a page, so a check that fails early shows up
    // at once and not after the full wait. The slot then reads as 0, as the current page has no
    // such argument.
    run = std::make_unique<Running>(flow.start());
    EXPECT_TRUE(tixo::test::waitUntil([&] {
      return nav_.nav.current().name == QString::fromLatin1(kCertificationPageName) || run->done();
    }));
    return nav_.nav.current().args.value(QString::fromLatin1(page_result::kArgument)).toULongLong();
  }

  static QStringList host() { return {QStringLiteral("Root"), QStringLiteral("HostPage")}; }

  tixo::test::FakeClock clock_;
  FakeHttpServer server_;
  RecordedNavigator nav_;
};

TEST_F(KycFlowTest, SelfCheckBodiesAndSuccess) {
  // Location and push are ticked and marketing is not, so consents swapped on their way into the
  // verify body would show.
  scriptedConsents().push_back(KycConsents{true, true, true, false, true});
  KycFlow flow(false);
  QList<Json> answers;
  flow.setOnResult([&](const Json& a) { answers.append(a); });
  std::unique_ptr<Running> run;
  const quint64 slot = startUntilPage(flow, run);
  ASSERT_EQ(nav_.nav.stackNames(), host() + QStringList{QString::fromLatin1(kCertificationPageName)});
  EXPECT_TRUE(flow.isBusy());

  const auto start = server_.requestsTo("/kyc/start");
  ASSERT_EQ(start.size(), 1);
  EXPECT_EQ(start[0].header("content-type"), "application/json");
  // The id is that of the user signed in by SetUp().
  EXPECT_EQ(start[0].readBody(), R"({"userId":"57"})");

  const QVariantMap args = nav_.nav.current().args;
  const Json request = Json::parse(args.value(QStringLiteral("request")).toString().toStdString());
  // Compared as text, which fixes the order of the keys as well. The merchant_uid is the one
  // /kyc/start gave out.
  EXPECT_EQ(
      request.dump(),
      R"({"pg":"inicis_unified.local","merchant_uid":"mid_1","company":"Corvex Corp.","m_redirect_url":"sorvani://invitation"})");

  // The gateway's result has no merchant_uid: the session's one is sent.
  page_result::settle(slot, Json{{"success", "true"}, {"imp_uid", "imp_9"}});
  ASSERT_TRUE(run->waitDone());
  const auto verify = server_.requestsTo("/kyc/verify");
  ASSERT_EQ(verify.size(), 1);
  EXPECT_EQ(verify[0].readBody(),
            R"({"impUid":"imp_9","merchantUid":"mid_1","agreeService":true,"agreePrivacy":true,)"
            R"("agreeLocation":true,"agreeMarketing":false,"agreePush":true})");
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0]["pk"], 5);
  EXPECT_TRUE(flow.isVerified());
  // The flow is free again as soon as the service has accepted, not when the host closes 3 s
  // later.
  EXPECT_FALSE(flow.isBusy());
  // The certification page closed at once; the host 3 s later.
  EXPECT_EQ(nav_.nav.stackNames(), host());
  clock_.advance(2999ms);
  EXPECT_EQ(nav_.nav.stackNames(), host());
  clock_.advance(1ms);
  EXPECT_EQ(nav_.nav.stackNames(), QStringList{QStringLiteral("Root")});
}

TEST_F(KycFlowTest, GuardianVerifyCarriesTokenBetweenMerchantUidAndConsents) {
  scriptedConsents().push_back(requiredOnly());
  KycFlow flow(true);
  int calls = 0;
  flow.setOnResult([&](const Json&) { ++calls; });
  std::unique_ptr<Running> run;
  const quint64 slot = startUntilPage(flow, run);
  EXPECT_EQ(server_.requestsTo("/guardian/start").size(), 1);
  // Here the gateway names a merchant_uid of its own. It goes before the session's "mid_2", as the
  // verify body below shows.
  page_result::settle(slot,
                      Json{{"success", "true"}, {"imp_uid", "imp_3"}, {"merchant_uid", "mid_from_gateway"}});
  ASSERT_TRUE(run->waitDone());
  const auto verify = server_.requestsTo("/guardian/verify");
  ASSERT_EQ(verify.size(), 1);
  // The gvToken from /guardian/start has to come back in the verification; the self check's body
  // has no such field.
  EXPECT_EQ(verify[0].readBody(),
            R"({"impUid":"imp_3","merchantUid":"mid_from_gateway","gvToken":"gv_1","agreeService":true,)"
            R"("agreePrivacy":true,"agreeLocation":false,"agreeMarketing":false,"agreePush":false})");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(server_.requestsTo("/kyc/verify").isEmpty());
}

TEST_F(KycFlowTest, RefusedConsentsAskAgainAcceptedOnesAreKept) {
  // Cancelled, then only one required box: both end idle without a session.
  scriptedConsents().push_back(std::nullopt);
  // The three optional consents cannot make up for the missing second required one.
  scriptedConsents().push_back(KycConsents{true, false, true, true, true});
  KycFlow flow(false);
  for (int i = 0; i < 2; ++i) {
    Running run(flow.start());
    ASSERT_TRUE(run.waitDone());
    EXPECT_FALSE(flow.isBusy());
  }
  EXPECT_EQ(consentQuestions(), 2);
  // Consents are asked before anything is sent, so a refusal costs no session at the service.
  EXPECT_EQ(server_.requestCount(), 0);
  // Accepted: the next check starts at once with the stored consents.
  scriptedConsents().push_back(requiredOnly());
  std::unique_ptr<Running> run;
  quint64 slot = startUntilPage(flow, run);
  // A failed check does not forget the consents: they count from the moment they were accepted,
  // whatever the gateway says afterwards.
  page_result::settle(slot, Json{{"success", "false"}});
  ASSERT_TRUE(run->waitDone());
  // The first page must be gone by now, or the wait would match it and return its old slot. The
  // script is empty too, so a further question would cancel the check and raise the count to 4.
  slot = startUntilPage(flow, run);
  EXPECT_EQ(consentQuestions(), 3);
  EXPECT_EQ(flow.consents(), requiredOnly());
  // Nothing in the slot is what the flow sees when the user closes the page without a result.
  page_result::settle(slot, std::nullopt);
  ASSERT_TRUE(run->waitDone());
}

TEST_F(KycFlowTest, SessionWithoutMerchantUidOpensNoPage) {
  ReportCapture report;
  // A missing merchantUid and an empty one are treated alike: the check ends before any page is
  // pushed, and the reason is reported.
  for (const char* body : {R"({})", R"({"merchantUid": ""})"}) {
    server_.setAnswer("/kyc/start", FakeAnswer::json(body));
    scriptedConsents().push_back(requiredOnly());
    KycFlow flow(false);
    Running run(flow.start());
    ASSERT_TRUE(run.waitDone());
    EXPECT_FALSE(flow.isBusy());
    EXPECT_EQ(nav_.nav.stackNames(), host());
  }
  EXPECT_TRUE(report.contains(QStringLiteral("merchantUid가 비어 있습니다.")));
}

TEST_F(KycFlowTest, GatewayFailureOrRefusedVerifyReturnsToIdle) {
  // The first case would be accepted by the service, so only the gateway's "false" can stop it. In
  // the second the gateway agrees and the service refuses with 400.
  struct Case {
    Json gateway;
    FakeAnswer verify;
  } cases[] = {
      {Json{{"success", "false"}, {"imp_uid", "imp_1"}}, FakeAnswer::json(R"({"ok": true})")},
      {Json{{"success", "true"}, {"imp_uid", "imp_1"}}, FakeAnswer::json(R"({"error": "no"})", 400)},
  };
  for (const Case& c : cases) {
    server_.setAnswer("/kyc/verify", c.verify);
    // A new flow for each case holds no stored consents, so each one needs its own scripted
    // answer.
    KycFlow flow(false);
    scriptedConsents().push_back(requiredOnly());
    int calls = 0;
    flow.setOnResult([&](const Json&) { ++calls; });
    std::unique_ptr<Running> run;
    const quint64 slot = startUntilPage(flow, run);
    page_result::settle(slot, c.gateway);
    ASSERT_TRUE(run->waitDone());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(flow.isVerified());
    EXPECT_FALSE(flow.isBusy());
    EXPECT_EQ(nav_.nav.stackNames(), host());
    clock_.advance(5s);
    EXPECT_EQ(nav_.nav.stackNames(), host());  // no delayed close
  }
  // The log runs over both cases, so this one request is the second case's.
  EXPECT_EQ(server_.requestsTo("/kyc/verify").size(), 1);  // success "false" sends none
}

TEST_F(KycFlowTest, ServiceThatNeverAnswersEndsIdleAfterThirtySeconds) {
  ReportCapture report;
  server_.setAnswer("/kyc/start", FakeAnswer::withheld());
  scriptedConsents().push_back(requiredOnly());
  KycButton button(false, QStringLiteral("본인인증 시작"), {});
  button.button()->click();
  // The clock is moved only once the request has arrived; advanced earlier, it could pass the 30 s
  // before the wait for the answer had begun.
  ASSERT_TRUE(server_.waitForRequests(1));
  EXPECT_FALSE(button.showsButton());
  clock_.advance(29s);
  // Gives an end that came too early the chance to show before the button is checked.
  tixo::test::spinEventLoop();
  EXPECT_FALSE(button.showsButton());
  clock_.advance(1s);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return button.showsButton(); }));
  // A service that stays silent is reported like a refusal with status 408.
  EXPECT_TRUE(report.contains(QStringLiteral("세션 생성 실패: 408")));
  EXPECT_EQ(nav_.nav.stackNames(), host());

  // The same for a verification that never answers: the page closes too.
  server_.setAnswer("/kyc/start", FakeAnswer::json(R"({"merchantUid": "mid_1"})"));
  server_.setAnswer("/kyc/verify", FakeAnswer::withheld());
  // No new consents are scripted: the button's flow kept those of the first try.
  button.button()->click();
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return nav_.nav.current().name == QString::fromLatin1(kCertificationPageName); }));
  const quint64 slot =
      nav_.nav.current().args.value(QString::fromLatin1(page_result::kArgument)).toULongLong();
  page_result::settle(slot, Json{{"success", "true"}, {"imp_uid", "imp_1"}});
  // As above, the verification has to be under way before its 30 s are let pass.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.requestsTo("/kyc/verify").size() == 1; }));
  clock_.advance(30s);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return button.showsButton(); }));
  EXPECT_FALSE(button.showsCompletion());
  EXPECT_EQ(nav_.nav.stackNames(), host());
}

TEST_F(KycFlowTest, RemovedButtonNeverClosesTheHost) {
  scriptedConsents().push_back(requiredOnly());
  // On the heap, because the test removes the button while the close of its host is still to come.
  auto* button = new KycButton(false, QStringLiteral("본인인증 시작"), [](const Json&) {});
  std::unique_ptr<Running> run;
  const quint64 slot = startUntilPage(button->flow(), run);
  page_result::settle(slot, Json{{"success", "true"}, {"imp_uid", "imp_1"}});
  ASSERT_TRUE(run->waitDone());
  EXPECT_TRUE(button->showsCompletion());
  // Falls within the 3 s between success and the close. The close must go with the button: run
  // later, it would pop whatever page is then on top.
  delete button;
  clock_.advance(5s);
  EXPECT_EQ(nav_.nav.stackNames(), host());
}

TEST_F(KycFlowTest, ButtonClosedWhileTheSessionCallRuns) {
  scriptedConsents().push_back(requiredOnly());
  // The answer is kept back until releaseHeld(), so the button can be deleted with the call still
  // open.
  server_.setAnswer("/kyc/start", FakeAnswer::held(FakeAnswer::json(R"({"merchantUid": "mid_1"})")));
  auto* button = new KycButton(false, QStringLiteral("본인인증 시작"), {});
  button->button()->click();
  ASSERT_TRUE(server_.waitForRequests(1));
  delete button;
  server_.releaseHeld();
  // Lets the late answer run its course before the check. A flow that went on without its button
  // would push the certification page here.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());  // the answer came to nobody
  EXPECT_EQ(nav_.nav.stackNames(), host());
}

TEST(KycConsentsDialog, ProceedNeedsBothRequiredConsents) {
  KycConsentsDialog dialog(KycConsents{});
  EXPECT_FALSE(dialog.proceedButton()->isEnabled());
  // Boxes 2 to 4 are the optional consents; all of them together don't enable the button.
  for (int optional = 2; optional < 5; ++optional) dialog.box(optional)->click();
  EXPECT_FALSE(dialog.proceedButton()->isEnabled());
  dialog.box(0)->click();
  EXPECT_FALSE(dialog.proceedButton()->isEnabled());
  dialog.box(1)->click();
  EXPECT_TRUE(dialog.proceedButton()->isEnabled());
  // Taking back a required tick disables the button again, so the state follows the boxes and is
  // not just switched on once.
  dialog.box(0)->click();
  EXPECT_FALSE(dialog.proceedButton()->isEnabled());
  dialog.box(0)->click();
  EXPECT_EQ(dialog.consents(), (KycConsents{true, true, true, true, true}));
  // Starts from the given consents.
  KycConsentsDialog again(KycConsents{true, true, false, true, false});
  EXPECT_TRUE(again.proceedButton()->isEnabled());
  EXPECT_TRUE(again.box(3)->isChecked());
}

// "보기" beside a required consent opens its terms over the consents
// dialog, where they are read and closed by their own top bar; the ticks
// stay as they were and the sign-up page beneath is left alone.
TEST(KycConsentsDialog, ViewOpensTheTermsOverTheDialogAndKeepsTheTicks) {
  tixo::test::FakeHttpServer site;
  site.setResponder("/bbs/content.php", [](const tixo::test::RecordedRequest& request) {
    // The site serves both texts under one path and tells them apart by co_id: "provision" gives
    // the terms of service, other values the privacy text.
    const QString coId = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("co_id"));
    const QByteArray text = coId == QLatin1String("provision")
                                ? "제1조 (목적) 이 약관은 서비스의 이용 조건을 정합니다."
                                : "개인정보 처리방침 본문";
    return FakeAnswer::text(
        "<html><body><div id=\"sub_div\"><div id=\"ctt_con\"><p>" + text + "</p></div></div></body></html>",
        200, "text/html; charset=utf-8");
  });
  // The settings are read from the environment on reload(), so setting the variables is not enough
  // by itself.
  qputenv("TIXO_WEB_BASE_URL", QByteArray("https://127.0.0.1:") + QByteArray::number(site.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  // Undoes the settings in a destructor, so they are restored as well when one of the many ASSERTs
  // below leaves the test early.
  struct Restore {
    ~Restore() {
      qunsetenv("TIXO_WEB_BASE_URL");
      qunsetenv("TIXO_CA_FILE");
      tixo::settings().reload();
    }
  } restore;
  tixo::sidepages::installSidePages();
  RecordedNavigator navigator;
  // Stands for the page under the dialog. The stack is compared in each round: the terms must open
  // as a dialog and never be pushed as a page.
  navigator.nav.push(tixo::test::screenNamed(QStringLiteral("SignUpPage")));

  QWidget window;
  window.resize(390, 820);
  window.show();
  // The pointer turns null if the dialog is destroyed, so the test can tell that closing the terms
  // has left it alive.
  QPointer<KycConsentsDialog> dialog = new KycConsentsDialog(KycConsents{}, &window);
  dialog->open();
  // One required and one optional box. The button must therefore stay disabled throughout, and a
  // lost or added tick would change the comparison with "ticked".
  dialog->box(0)->click();
  dialog->box(3)->click();
  const KycConsents ticked{true, false, false, true, false};

  struct Case {
    int index;
    const char* page;
    QString text;
  };
  for (const Case& c :
       {Case{0, "TermsOfServicePage", QStringLiteral("이 약관은 서비스의 이용 조건을 정합니다.")},
        Case{1, "TermsOfServicePage2", QStringLiteral("개인정보 처리방침 본문")}}) {
    auto* view = dialog->findChild<QPushButton*>(QStringLiteral("consent_view_%1").arg(c.index));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), QStringLiteral("보기"));
    QTest::mouseClick(view, Qt::LeftButton);
    QPointer<QDialog> terms;
    // Searched anew on each pass, since the terms dialog may not exist yet right after the click.
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      terms = dialog->findChild<QDialog*>(QStringLiteral("consent_terms"));
      return terms && terms->isVisible();
    })) << c.page
        << " did not open over the dialog";
    EXPECT_TRUE(terms->isModal());
    EXPECT_GE(terms->width(), KycConsentsDialog::kTermsMinWidth);
    auto* page = terms->findChild<tixo::sidepages::LegalTextPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QLatin1String(c.page));
    // The text comes from the loopback site, so the page has to finish loading before its content
    // can be compared.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !page->loading(); }));
    EXPECT_TRUE(page->view()->document()->toPlainText().contains(c.text))
        << page->view()->document()->toPlainText().toStdString();
    EXPECT_TRUE(page->view()->isVisible());
    terms->grab().save(tixo::test::screensDir() + QStringLiteral("kyc_consents_terms_%1.png").arg(c.index));
    EXPECT_EQ(navigator.nav.stackNames(), QStringList{QStringLiteral("SignUpPage")});

    // The page's own close button closes the terms, and only them.
    auto* bar = page->findChild<VekoNavigationBar*>();
    ASSERT_NE(bar, nullptr);
    QToolButton* close = bar->button(QStringLiteral("nav_close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // Waits for the dialog to be destroyed and not merely hidden; otherwise the next round's
    // search by name could find this one again.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return terms.isNull(); }));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->consents(), ticked);
    EXPECT_FALSE(dialog->proceedButton()->isEnabled());
    EXPECT_EQ(navigator.nav.stackNames(), QStringList{QStringLiteral("SignUpPage")});
  }
  dialog->grab().save(tixo::test::screensDir() + QStringLiteral("kyc_consents_after_terms.png"));
  // With box 0 still ticked, the second required consent is all that was missing.
  dialog->box(1)->click();
  EXPECT_TRUE(dialog->proceedButton()->isEnabled());
  delete dialog;
}

TEST(KycCertificationPage, RunsTheGatewayAndHandsBackItsResultOnce) {
  tixo::platform::FakeWebView* fake = nullptr;
  // The page owns the view it gets from here; the test keeps a plain pointer to play the browser,
  // good only as long as the page lives.
  tixo::platform::setWebViewFactory([&](QWidget* parent) {
    auto view = std::make_unique<tixo::platform::FakeWebView>(parent);
    fake = view.get();
    return view;
  });
  qputenv("TIXO_KYC_GATEWAY_URL", "http://127.0.0.1:9/gateway");
  qputenv("TIXO_KYC_MERCHANT_CODE", "imp-test");
  tixo::settings().reload();
  const quint64 slot = page_result::open();
  // An id holding a closing script tag. Put into the page unchanged, it would end the script
  // element early, so the slash must arrive escaped.
  const Json request = kyc_gateway::certificationRequest(QStringLiteral("mid_</script>"));
  auto* page = new KycCertificationPage(
      tixo::routes::CertificationArgs{.resultSlot = slot,
                                      .request = QString::fromStdString(request.dump()),
                                      .merchantCode = QStringLiteral("imp-test")});
  ASSERT_NE(fake, nullptr);
  EXPECT_TRUE(page->showsLoadingText());
  EXPECT_EQ(fake->baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/gateway")));
  EXPECT_TRUE(fake->html().contains(QStringLiteral("http://127.0.0.1:9/gateway/iamport.js")));
  EXPECT_TRUE(fake->html().contains(QStringLiteral("\"imp-test\"")));
  EXPECT_TRUE(fake->html().contains(QStringLiteral("\"mid_<\\/script>\"")));  // cannot end the script
  EXPECT_FALSE(fake->html().contains(QStringLiteral("mid_</script>")));
  // The return address has a scheme of its own that no browser can load; the view has to hand it
  // over instead of following it.
  EXPECT_EQ(fake->interceptedSchemes(), QStringList{QStringLiteral("sorvani")});
  fake->finishLoad();
  EXPECT_FALSE(page->showsLoadingText());

  // Ordinary navigations are followed; the return address is caught.
  EXPECT_FALSE(fake->navigate(QUrl(QStringLiteral("http://127.0.0.1:9/gateway/certify?x=1"))));
  // An ordinary step inside the gateway leaves the slot open, so the page goes on waiting for its
  // result.
  EXPECT_TRUE(page_result::isOpen(slot));
  EXPECT_TRUE(fake->navigate(
      QUrl(QStringLiteral("sorvani://invitation?success=true&imp_uid=imp_%2B1&merchant_uid=mid_7"))));
  // A second return is caught as well but changes nothing: the result read below is still that of
  // the first, with "%2B" decoded to "+".
  EXPECT_TRUE(fake->navigate(QUrl(QStringLiteral("sorvani://invitation?success=false"))));
  auto out = std::make_shared<std::optional<Json>>();
  // Waits only now, after the slot was settled: a result that comes before its reader is kept for
  // it. The id and the target are parameters so that they live in the coroutine's own frame.
  Running run([](quint64 id, std::shared_ptr<std::optional<Json>> into) -> QCoro::Task<> {
    auto w = page_result::wait(id);
    *into = co_await w;
  }(slot, out));
  ASSERT_TRUE(run.waitDone());
  ASSERT_TRUE(out->has_value());
  EXPECT_EQ((**out).dump(), R"({"success":"true","imp_uid":"imp_+1","merchant_uid":"mid_7"})");
  delete page;
  // The factory refers to the local variable "fake", so it must not stay installed past the end of
  // this test.
  tixo::platform::setWebViewFactory({});
}

TEST(KycCertificationPage, ClosedWithoutResultGivesNothing) {
  tixo::platform::setWebViewFactory(
      [](QWidget* parent) { return std::make_unique<tixo::platform::FakeWebView>(parent); });
  const quint64 slot = page_result::open();
  // Destroying the page closes its slot, which ends the wait of a flow whose user simply closed
  // the page.
  delete new KycCertificationPage(tixo::routes::CertificationArgs{.resultSlot = slot});
  EXPECT_FALSE(page_result::isOpen(slot));
  tixo::platform::setWebViewFactory({});
}

// The real page's web view is QtWebEngine, in its own module beside the
// application library: the library itself does not load Chromium.
TEST(KycCertificationPage, TheEngineViewComesFromItsModuleBesideTheApplicationLibrary) {
  const QString path = tixo::platform::webEngineModulePath();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/data/web_engine.so"))) << path.toStdString();
  QLibrary module(path);
  // Really loads the module, so a dependency that cannot be found fails here and not when a user
  // first opens the page.
  ASSERT_TRUE(module.load()) << module.errorString().toStdString();
  // Looked up by its plain name, so the function has to be exported with C linkage.
  EXPECT_NE(module.resolve("tixoMakeEngineWebView"), nullptr);
}

TEST(KycGateway, ReturnAddressOnly) {
  // Scheme and host must both match: the right host under https and the right scheme with another
  // host are refused. The bare address without a query still counts as a return, only with nothing
  // in it to show success.
  EXPECT_FALSE(kyc_gateway::resultFromReturnUrl(QUrl(QStringLiteral("https://invitation/?success=true"))));
  EXPECT_FALSE(kyc_gateway::resultFromReturnUrl(QUrl(QStringLiteral("sorvani://other?success=true"))));
  EXPECT_TRUE(kyc_gateway::resultFromReturnUrl(QUrl(QStringLiteral("sorvani://invitation"))));
}

}  // namespace
