#include "families/school_site.h"

#include "families/accounts.h"
#include "families/school.h"
#include "wire/bounded_json.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>

namespace tixo::service {

namespace {

using school_wire::utf8;

// A post of a board; its date is so many days before the service's today.
struct Post {
  int id;
  int daysAgo;
  const char* writer;
  const char* title;
  const char* body;     // paragraphs of the post
  const char* picture;  // a picture of the site, or null
  const char* file;     // the attachment's shown name, or null
  bool scriptLink;      // the row opens through a script call
};

constexpr Post kNotices[] = {
    {13, 0, "행정실", "[공지] 학교 홈페이지 이용 안내", "", nullptr, nullptr, true},
    {12, 1, "교무부", "3월 학부모 총회 개최 안내",
     "<p>학부모님께,</p><p>새 학년을 맞아 학부모 총회를 엽니다. 학급 운영 방향과 교육과정을 안내하고, "
     "담임 선생님과 인사를 나누는 자리입니다.</p><ul><li>장소: 본관 3층 시청각실</li><li>시간: 오후 "
     "2시~4시</li></ul>",
     "notice_12.png", nullptr, false},
    {11, 3, "보건실", "신학기 학생 건강검진 일정",
     "<p>학년별 건강검진 일정을 알려 드립니다. 검진 전날에는 충분히 쉬게 해 주세요.</p>", nullptr, nullptr,
     false},
    {10, 6, "방과후부", "방과후학교 수강 신청 안내",
     "<p>1학기 방과후학교 강좌를 열고 수강 신청을 받습니다. 강좌별 정원이 있으니 서둘러 신청해 주세요.</p>",
     nullptr, nullptr, false},
    {9, 9, "행정실", "교내 공기질 측정 결과 공개",
     "<p>교실과 급식실의 공기질을 측정하였고, 모든 항목이 기준 안에 들었습니다.</p>", nullptr, nullptr,
     false},
    {8, 13, "학생부", "학교폭력 예방 교육 실시",
     "<p>모든 학년을 대상으로 학교폭력 예방 교육을 실시합니다.</p>", nullptr, nullptr, false},
};

constexpr Post kLetters[] = {
    {21, 2, "교무부", "학부모 상담 주간 안내",
     "<p>학부모님께,</p><p>다음 주 월요일부터 금요일까지 학부모 상담 주간을 운영합니다. 원하시는 날짜와 "
     "방법(방문, 전화)을 첨부한 안내문에 적어 담임 선생님께 보내 주세요.</p>",
     nullptr, "학부모 상담 주간 안내.pdf", false},
    {20, 5, "교무부", "현장체험학습 참가 동의서",
     "<p>현장체험학습 참가 동의서를 보내 드립니다. 서명하신 뒤 금요일까지 제출해 주세요.</p>", nullptr,
     "현장체험학습 참가 동의서.pdf", false},
    {19, 8, "행정실", "급식비 지원 신청 안내",
     "<p>급식비 지원 신청을 받습니다. 필요한 서류는 행정실로 문의해 주세요.</p>", nullptr, nullptr, false},
    {18, 12, "행정실", "학교 운영위원회 위원 선출 공고", "<p>학교 운영위원회 학부모 위원을 선출합니다.</p>",
     nullptr, nullptr, false},
};

// The academic calendar's entries: days from the first of this month (or,
// with monthOffset, another month).
struct CalendarEntry {
  int monthOffset;
  int day;
  int lastDay;  // 0: one day
  const char* title;
};
constexpr CalendarEntry kCalendar[] = {
    {-1, 8, 0, "교내 체육대회"},    {-1, 22, 0, "학부모 공개수업"}, {0, 2, 0, "월례 조회"},
    {0, 9, 13, "학부모 상담 주간"}, {0, 18, 0, "과학의 날 행사"},   {0, 26, 0, "교내 음악회"},
    {1, 5, 9, "1학기 중간고사"},    {1, 20, 0, "현장체험학습"},
};

QDate koreanToday() { return QDateTime::currentDateTimeUtc().addSecs(9 * 3600).date(); }

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

QString escaped(const char* text) { return QString::fromUtf8(text).toHtmlEscaped(); }

QString pageOf(const QString& title, const QString& charset, const QString& content) {
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"ko\"><head><meta charset=\"%1\"><title>%2 | 타익소중학교</title>"
             "<link rel=\"stylesheet\" href=\"/demo-school/tixo-ms/css/site.css\">"
             "<script src=\"/demo-school/tixo-ms/js/site.js\"></script></head><body>"
             "<div id=\"header\"><h1><a href=\"/demo-school/tixo-ms/\">타익소중학교</a></h1>"
             "<ul id=\"gnb\"><li><a href=\"board/list.do?boardID=notice\">공지사항</a></li>"
             "<li><a href=\"board/list.do?boardID=letter\">가정통신문</a></li>"
             "<li><a href=\"schedule/list.do\">학사일정</a></li></ul></div>"
             "<div id=\"contents\">%3</div><div id=\"footer\"><p>타익소중학교 데모 홈페이지 · 시연용 "
             "자료입니다.</p></div></body></html>")
      .arg(charset, title.toHtmlEscaped(), content);
}

void respondPage(server::HttpExchange& exchange, const QString& html, bool eucKr) {
  server::HttpResponse response;
  if (eucKr) {
    QStringEncoder encoder("EUC-KR");
    response.body = encoder.encode(html);
    response.headers = {{"Content-Type", "text/html; charset=euc-kr"}};
  } else {
    response.body = html.toUtf8();
    response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  }
  exchange.respond(std::move(response));
}

void notFound(server::HttpExchange& exchange) {
  server::HttpResponse response;
  response.status = 404;
  response.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  response.body = "<!DOCTYPE html><html><body><p>요청한 페이지가 없습니다.</p></body></html>";
  exchange.respond(std::move(response));
}

QString boardListHtml(const QString& board, const Post* posts, qsizetype count, const QDate& today) {
  QString rows;
  for (qsizetype i = 0; i < count; ++i) {
    const Post& post = posts[i];
    const QString link = post.scriptLink
                             ? QStringLiteral("javascript:void(0);")
                             : QStringLiteral("view.do?boardID=%1&amp;nttId=%2").arg(board).arg(post.id);
    rows += QStringLiteral(
                "<tr><td class=\"num\">%1</td><td class=\"subject\"><a href=\"%2\"%3>%4</a></td>"
                "<td class=\"writer\">%5</td><td class=\"date\">%6</td><td class=\"hit\">%7</td></tr>\n")
                .arg(post.scriptLink ? QStringLiteral("공지") : QString::number(post.id), link,
                     post.scriptLink ? QStringLiteral(" onclick=\"fnNotice(); return false;\"") : QString(),
                     escaped(post.title), escaped(post.writer), dayText(today.addDays(-post.daysAgo)))
                .arg(17 + post.id * 3);
  }
  const QString title =
      board == QLatin1String("notice") ? QStringLiteral("공지사항") : QStringLiteral("가정통신문");
  return pageOf(
      title, board == QLatin1String("letter") ? QStringLiteral("euc-kr") : QStringLiteral("utf-8"),
      QStringLiteral("<h2 class=\"board_title\">%1</h2><table class=\"board_list\"><thead><tr><th>번호"
                     "</th><th>제목</th><th>작성자</th><th>등록일</th><th>조회</th></tr></thead><tbody>\n%2"
                     "</tbody></table><div class=\"paging\"><strong>1</strong></div>")
          .arg(title, rows));
}

QString postHtml(const QString& board, const Post& post, const QDate& today) {
  QString content = QString::fromUtf8(post.body);
  if (post.picture) {
    content += QStringLiteral("<p><img src=\"../images/%1\" alt=\"안내 그림\"></p>")
                   .arg(QString::fromUtf8(post.picture));
  }
  // What real posts carry too: a counter of another site and a script.
  content += QStringLiteral(
      "<p><img src=\"https://counter.example.invalid/hit.gif\" alt=\"\"></p>"
      "<script>document.title = '';</script>");
  QString files;
  if (post.file) {
    files = QStringLiteral("<ul class=\"file_list\"><li><a href=\"../files/post_%1.pdf\">%2</a></li></ul>")
                .arg(post.id)
                .arg(escaped(post.file));
  }
  return pageOf(
      QString::fromUtf8(post.title),
      board == QLatin1String("letter") ? QStringLiteral("euc-kr") : QStringLiteral("utf-8"),
      QStringLiteral("<div class=\"board_view\"><div class=\"view_head\"><h3 class=\"view_title\">%1"
                     "</h3><span class=\"writer\">%2</span> <span class=\"date\">%3</span></div>"
                     "<div class=\"view_content\">%4</div>%5<p class=\"list_button\"><a href=\"list.do?"
                     "boardID=%6\">목록</a></p></div>")
          .arg(escaped(post.title), escaped(post.writer), dayText(today.addDays(-post.daysAgo)), content,
               files, board));
}

QString calendarHtml(const QDate& today) {
  QString rows;
  const QDate first(today.year(), today.month(), 1);
  for (const CalendarEntry& entry : kCalendar) {
    const QDate month = first.addMonths(entry.monthOffset);
    const QDate day(month.year(), month.month(), std::min(entry.day, month.daysInMonth()));
    QString when = dayText(day);
    if (entry.lastDay > 0)
      when += QStringLiteral(" ~ ") +
              dayText(QDate(month.year(), month.month(), std::min(entry.lastDay, month.daysInMonth())));
    rows += QStringLiteral("<tr><td class=\"day\">%1</td><td class=\"event\">%2</td></tr>\n")
                .arg(when, escaped(entry.title));
  }
  return pageOf(
      QStringLiteral("학사일정"), QStringLiteral("utf-8"),
      QStringLiteral("<h2 class=\"board_title\">학사일정</h2><table class=\"schedule_list\"><thead><tr><th>"
                     "날짜</th><th>행사</th></tr></thead><tbody>\n%1</tbody></table>")
          .arg(rows));
}

QString homeHtml() {
  return pageOf(QStringLiteral("홈"), QStringLiteral("utf-8"),
                QStringLiteral("<div class=\"main_visual\"><p>꿈을 키우는 타익소중학교</p></div>"));
}

// A one-page PDF with a line of text in a standard font (the service runs
// without fonts of its own). Offsets in the cross-reference table are counted
// as written.
QByteArray letterPdf(int id) {
  const QByteArray content =
      "0.93 0.95 0.98 rg 40 742 515 60 re f\n0.2 0.35 0.6 RG 2 w 40 742 m 555 742 l S\n"
      "BT /F1 22 Tf 60 762 Td (Tixo Middle School - Home Letter " +
      QByteArray::number(id) +
      ") Tj ET\nBT /F1 12 Tf 60 700 Td (Please return the slip to the homeroom teacher.) Tj ET\n"
      "0.55 0.55 0.55 RG 1 w 60 520 475 140 re S\n";
  const QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
      ">> >> >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const qsizetype at : offsets) pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// The post's picture: a drawn banner (no text, so no fonts).
QByteArray noticePicture() {
  QImage image(640, 300, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 300);
  sky.setColorAt(0, QColor(0x9C, 0xC8, 0xF0));
  sky.setColorAt(1, QColor(0xE8, 0xF2, 0xFB));
  p.fillRect(image.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF5, 0xC2, 0x42));
  p.drawEllipse(QPointF(540, 70), 40, 40);
  p.setBrush(QColor(0x6E, 0xA9, 0xE6));
  p.drawRect(180, 120, 280, 150);
  p.setBrush(QColor(0x3D, 0x7C, 0xC9));
  p.drawPolygon(QPolygonF({QPointF(160, 125), QPointF(320, 50), QPointF(480, 125)}));
  p.setBrush(Qt::white);
  for (int i = 0; i < 4; ++i) p.drawRect(205 + i * 65, 150, 40, 40);
  p.setBrush(QColor(0x7C, 0xB3, 0x42));
  p.drawRect(0, 268, 640, 32);
  p.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

const Post* findPost(const Post* posts, qsizetype count, int id) {
  for (qsizetype i = 0; i < count; ++i)
    if (posts[i].id == id && !posts[i].scriptLink) return &posts[i];
  return nullptr;
}

void answerSite(server::HttpExchange& exchange) {
  const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(exchange.request().path));
  const QString site = QString::fromLatin1(school_site::kSitePath);
  if (!path.startsWith(site) && path != site.chopped(1)) return notFound(exchange);
  const QString page = path.mid(site.size());
  const QUrlQuery query = exchange.request().queryItems();
  const QDate today = koreanToday();
  if (page.isEmpty() || page == QLatin1String("index.html")) return respondPage(exchange, homeHtml(), false);
  const QString board = query.queryItemValue(QStringLiteral("boardID"));
  const bool letters = board == QLatin1String("letter");
  const Post* posts = letters ? kLetters : kNotices;
  const qsizetype count = letters ? qsizetype(std::size(kLetters)) : qsizetype(std::size(kNotices));
  if (page == QLatin1String("board/list.do") && (letters || board == QLatin1String("notice")))
    return respondPage(exchange, boardListHtml(board, posts, count, today), letters);
  if (page == QLatin1String("board/view.do") && (letters || board == QLatin1String("notice"))) {
    const Post* post = findPost(posts, count, query.queryItemValue(QStringLiteral("nttId")).toInt());
    if (!post) return notFound(exchange);
    return respondPage(exchange, postHtml(board, *post, today), letters);
  }
  if (page == QLatin1String("schedule/list.do")) return respondPage(exchange, calendarHtml(today), false);
  static const QRegularExpression file(QStringLiteral("^files/post_(\\d+)\\.pdf$"));
  if (const QRegularExpressionMatch m = file.match(page); m.hasMatch()) {
    const Post* post = findPost(kLetters, qsizetype(std::size(kLetters)), m.captured(1).toInt());
    if (!post || !post->file) return notFound(exchange);
    server::HttpResponse response;
    response.headers = {{"Content-Type", "application/pdf"}};
    response.body = letterPdf(post->id);
    return exchange.respond(std::move(response));
  }
  if (page == QLatin1String("images/notice_12.png")) {
    static const QByteArray png = noticePicture();
    server::HttpResponse response;
    response.headers = {{"Content-Type", "image/png"}};
    response.body = png;
    return exchange.respond(std::move(response));
  }
  notFound(exchange);
}

// The site's home pages on any port of this host.
const QRegularExpression& sitePattern() {
  static const QRegularExpression pattern(
      QStringLiteral("^https://127\\.0\\.0\\.1:\\d+/demo-school/tixo-ms/$"));
  return pattern;
}

}  // namespace

bool registerSchoolSiteFamily(ServiceContext& context, QString*) {
  context.router.addPrefix("GET", "/demo-school/", answerSite);
  return true;
}

namespace school_site {

QString homepage(quint16 port) {
  return QStringLiteral("https://127.0.0.1:%1").arg(port) + QString::fromLatin1(kSitePath);
}

bool loadDemo(StateStore& store, qint64 groupcode, qint64 teacher, QString* error) {
  Statement read = store.prepare("SELECT data FROM school_groups WHERE groupcode = ?1");
  read.bind(1, groupcode);
  if (!read.next()) {
    *error = QStringLiteral("demo: the school group is missing");
    return false;
  }
  Json data = wire::parse(read.text(0), wire::kStoredRecord);
  if (!data.is_object()) data = Json::object();
  data["homepage"] = utf8(homepage(kDefaultApiPort));
  data["announcement_properties"] = Json{{"show_writer", true}};
  data["permission_properties"] = Json{{"meal_admin_codes", Json::array({std::to_string(teacher)})}};
  Statement write =
      store.prepare("UPDATE school_groups SET data = ?1, modifystamp = ?2 WHERE groupcode = ?3");
  write.bind(1, QString::fromStdString(tixo::jsonText(data)))
      .bind(2, accounts::nextStamp())
      .bind(3, groupcode);
  Statement role = store.prepare(
      "INSERT OR IGNORE INTO group_roles (target_type, target_code, user_code, role, grant_by, granted_at) "
      "VALUES ('group', ?1, ?2, 'meal_admin', ?2, ?3)");
  role.bind(1, QString::number(groupcode)).bind(2, QString::number(teacher)).bind(3, school_wire::nowText());
  if (!write.run() || !role.run()) {
    *error = QStringLiteral("demo: cannot set the school's site and meal admin");
    return false;
  }
  return true;
}

void followPort(StateStore& store, quint16 port) {
  const QString wanted = homepage(port);
  QList<std::pair<qint64, Json>> changed;
  {
    Statement rows = store.prepare("SELECT groupcode, data FROM school_groups");
    while (rows.next()) {
      Json data = wire::parse(rows.text(1), wire::kStoredRecord);
      if (!data.is_object() || !data.contains("homepage") || !data["homepage"].is_string()) continue;
      const QString held = QString::fromStdString(data["homepage"].get<std::string>());
      if (held == wanted || !sitePattern().match(held).hasMatch()) continue;
      data["homepage"] = utf8(wanted);
      changed.append(std::make_pair(rows.integer(0), std::move(data)));
    }
  }
  for (const auto& [groupcode, data] : changed) {
    Statement write =
        store.prepare("UPDATE school_groups SET data = ?1, modifystamp = ?2 WHERE groupcode = ?3");
    write.bind(1, QString::fromStdString(tixo::jsonText(data)))
        .bind(2, accounts::nextStamp())
        .bind(3, groupcode);
    write.run();
  }
}

}  // namespace school_site
}  // namespace tixo::service
