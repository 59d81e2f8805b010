/*
 * Answers the site's content-page route with one of two fixed Korean legal texts, or with a short
 * 404 page. The handler takes co_id from the query and asks legalPageHtml() for the page, which
 * page() joins from a shared head, the chosen text and a shared foot. An empty result is the
 * signal for "unknown" between the two, and no state is kept between requests.
 */
#include "families/legal_pages.h"

namespace tixo::service {

namespace {

// %TITLE% stands here twice, in the title tag and in the heading, and page() fills both. The head
// ends with three divs still open (wrapper, sub_div, ctt_con), which kPageFoot has to close.
constexpr char kPageHead[] = R"html(<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="utf-8">
<title>%TITLE% | 타익소</title>
<link rel="stylesheet" href="/css/site.css">
<script src="/js/site.js"></script>
</head>
<body>
<div id="hd">
  <h1 id="logo"><a href="/">타익소</a></h1>
  <ul id="gnb">
    <li><a href="/bbs/board.php?bo_table=notice">공지사항</a></li>
    <li><a href="/bbs/content.php?co_id=provision">이용약관</a></li>
    <li><a href="/bbs/content.php?co_id=privacy">개인정보 처리방침</a></li>
  </ul>
</div>
<div id="wrapper">
<div id="sub_div">
<h2 id="container_title">%TITLE%</h2>
<div id="ctt_con">
)html";

// The first three closing tags end ctt_con, sub_div and wrapper, so a div added to or taken from
// the end of kPageHead needs the same change here.
constexpr char kPageFoot[] = R"html(
</div>
</div>
</div>
<div id="ft">
  <p>타익소 데모 서비스 · 이 사이트의 문서는 시연용입니다.</p>
</div>
</body>
</html>
)html";

constexpr char kProvision[] = R"html(<h3>제1조 (목적)</h3>
<p>이 약관은 타익소(이하 "서비스")가 제공하는 학교 커뮤니티 메신저의 이용 조건과 절차, 이용자와 서비스의 권리와 의무를 정합니다.</p>
<h3>제2조 (정의)</h3>
<ol>
  <li>"이용자"란 이 약관에 따라 서비스를 이용하는 교사, 학생, 보호자와 학교 관리자를 말합니다.</li>
  <li>"그룹"이란 학교나 학급처럼 이용자가 함께 속하는 모임을 말합니다.</li>
  <li>"대화방"이란 그룹 안에서 메시지와 파일을 주고받는 공간을 말합니다.</li>
</ol>
<h3>제3조 (약관의 효력과 변경)</h3>
<p>서비스는 약관을 바꿀 때 적용일 7일 전부터 앱의 공지로 알립니다. 이용자에게 불리한 변경은 30일 전부터 알립니다.</p>
<h3>제4조 (이용자의 의무)</h3>
<ul>
  <li>다른 이용자의 개인정보를 동의 없이 모으거나 알리지 않습니다.</li>
  <li>욕설, 따돌림, 광고처럼 다른 이용자를 해치는 글을 올리지 않습니다.</li>
  <li>자신의 계정을 다른 사람에게 빌려주지 않습니다.</li>
</ul>
<h3>제5조 (서비스의 제공과 중단)</h3>
<p>서비스는 연중무휴로 제공함을 원칙으로 하며, 점검이 필요할 때에는 미리 알린 뒤 잠시 멈출 수 있습니다.</p>
<p><b>부칙</b> 이 약관은 2024년 3월 1일부터 적용합니다.</p>)html";

constexpr char kPrivacy[] = R"html(<h3>1. 처리하는 개인정보의 항목</h3>
<p>서비스는 가입과 이용을 위해 다음 정보를 처리합니다.</p>
<table border="1">
  <tr><th>구분</th><th>항목</th><th>보유 기간</th></tr>
  <tr><td>필수</td><td>이름, 이메일 주소, 소속 학교와 학급</td><td>탈퇴할 때까지</td></tr>
  <tr><td>선택</td><td>프로필 사진, 상태 메시지</td><td>삭제하거나 탈퇴할 때까지</td></tr>
</table>
<h3>2. 개인정보의 이용 목적</h3>
<p>이용자 확인, 그룹과 대화방 운영, 공지와 알림 전달에만 이용하며 다른 목적으로 쓰지 않습니다.</p>
<h3>3. 제3자 제공</h3>
<p>서비스는 법령에 따른 요청이 있는 경우를 빼고는 이용자의 개인정보를 다른 곳에 제공하지 않습니다.</p>
<h3>4. 이용자의 권리</h3>
<p>이용자는 언제든지 자신의 정보를 보고 고치거나 지울 수 있으며, 앱의 설정에서 탈퇴할 수 있습니다.</p>
<h3>5. 개인정보 보호책임자</h3>
<p>개인정보 보호책임자: 타익소 데모 운영팀 (<a href="mailto:privacy@demo.tixo.invalid">privacy@demo.tixo.invalid</a>)</p>)html";

// Title and content go in as HTML without escaping, and the callers here pass literals. The title
// is replaced before the content is added, so a %TITLE% inside a text would stay as written.
QByteArray page(const char* title, const char* content) {
  QByteArray html(kPageHead);
  html.replace("%TITLE%", title);
  html += content;
  html += kPageFoot;
  return html;
}

void answerContentPage(server::HttpExchange& exchange) {
  // A request without co_id gives an empty string here, which matches neither page and so ends in
  // the 404 below.
  const QString coId = exchange.request().queryItems().queryItemValue(QStringLiteral("co_id"));
  const QByteArray html = legalPageHtml(coId);
  server::HttpResponse response;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  // A known page is never empty, because it holds at least the head and the foot.
  if (html.isEmpty()) {
    response.status = 404;
    response.body =
        "<!DOCTYPE html><html lang=\"ko\"><head><meta charset=\"utf-8\"><title>404</title></head>"
        "<body><p>요청한 내용이 없습니다.</p></body></html>";
  } else {
    response.body = html;
  }
  exchange.respond(std::move(response));
}

}  // namespace

// The comparison is exact and case-sensitive: "privacy" finds its page, "Privacy" does not.
QByteArray legalPageHtml(const QString& coId) {
  if (coId == QLatin1String("provision")) return page("서비스 이용약관", kProvision);
  if (coId == QLatin1String("privacy")) return page("개인정보 처리방침", kPrivacy);
  return {};
}

// Nothing here can fail, so the error argument stays unnamed and the result is true.
bool registerLegalPagesFamily(ServiceContext& context, QString*) {
  context.router.add("GET", "/bbs/content.php", answerContentPage);
  return true;
}

}  // namespace tixo::service
