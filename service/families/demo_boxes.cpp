/*
 * Fills the store with sample boxes, answers, accounts and files for a demo school. Small helpers
 * build the JSON for items, box records and answers, and others make the PDF and PNG bytes, which
 * are kept under the digest of their content. Three loaders combine them: each inserts a box
 * before the answers, memos or chat line that need its code. They stop at the first failure with a
 * text in *error and do not undo earlier steps. The member codes they are given must hold the
 * names they look up, since a missing one reads as 0.
 */
#include "families/demo_boxes.h"

#include "families/accounts.h"
#include "families/boxes.h"
#include "families/demo_data.h"
#include "families/demo_media.h"
#include "families/rooms.h"
#include "families/school.h"
#include "foundation/json_write.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace tixo::service::demo_boxes {

namespace {

// One text input item in the client's stored item form.
Json textItem(int index, const char* name, double px, double py) {
  // Supplies the full set of item keys, so formItem and consentItem only replace what differs. A
  // parentindex of -1 marks an item that lies directly on the page.
  return Json{{"px", px},
              {"py", py},
              {"width", 520.0},
              {"height", 64.0},
              {"fontscale", 1.0},
              {"pageindex", 1},
              {"index", index},
              {"parentindex", -1},
              {"color", "#1578E3"},
              {"visible", true},
              {"focus", false},
              {"isselected", false},
              {"type", "text"},
              {"name", name},
              {"value", ""},
              {"bnecessity", true},
              {"isalterflag", false},
              {"limitcount", -1},
              {"targetgroupid", -1},
              {"targetuserid", ""},
              {"targetusercodes", Json::array()},
              {"forwardsusercodes", Json::array()},
              {"listitems", Json::array()},
              {"radioitems", Json::array()},
              {"formatitems", Json::array()},
              {"formatcode", ""},
              {"align", "CENTER_LEFT"}};
}

// A box record in the form the client's box record writes.
Json box(qint64 groupcode, qint64 owner, const char* type, const char* title, const char* desc,
         const QStringList& users, const QStringList& rooms, Json contents) {
  // Codes go into the record as text, both here and in the receiver lists.
  const std::string group = std::to_string(groupcode);
  const std::string now = school_wire::utf8(school_wire::nowText());
  Json userlist = Json::array();
  for (const QString& u : users) userlist.push_back(u.toStdString());
  Json roomlist = Json::array();
  for (const QString& r : rooms) roomlist.push_back(r.toStdString());
  // Box code "0" is a placeholder: the real code is known only once insertBoxMessage has returned
  // it.
  Json receivers{{"groupcode", group}, {"boxcode", "0"}, {"userlist", userlist}, {"roomlist", roomlist}};
  // The sequence is written twice, inside the properties text and as keys of the record itself.
  // Whoever changes one must change the other, as loadApprovalBox does.
  Json sequence{{"hasapproval", false}, {"approvalseq", Json::array()}, {"forwardseq", Json::array()}};
  Json properties{{"receivers", receivers}, {"approvalsequence", sequence}};
  // properties is JSON kept as text, not a nested object, so a later change has to parse it and
  // write it back.
  Json record{{"boxcode", "0"},
              {"groupcode", group},
              {"usercode", std::to_string(owner)},
              {"type", type},
              {"title", title},
              {"tags", Json::array()},
              {"desc", desc},
              {"contents", std::move(contents)},
              {"options", Json::array()},
              {"canvas", nullptr},
              {"status", "WORKING"},
              {"insertdate", now},
              {"moditydate", now},
              {"del_yn", "N"},
              {"properties", tixo::jsonText(properties)}};
  for (const auto& [key, value] : sequence.items()) record[key] = value;
  record["approval_info"] = nullptr;
  return record;
}

// The answer entries of the two items.
Json answered(const char* first, const char* second) {
  // The index and name of the entries must match the two text items of the consultation box in
  // load; that is how a value finds its field.
  return Json::array(
      {Json{{"pageindex", 1}, {"index", 0}, {"parentindex", -1}, {"name", "참석 여부"}, {"value", first}},
       Json{{"pageindex", 1}, {"index", 1}, {"parentindex", -1}, {"name", "희망 시간"}, {"value", second}}});
}

bool addBoxLine(StateStore& store, qint64 roomcode, qint64 usercode, const QString& username,
                const QString& text, qint64 boxcode) {
  // Writes to the chat table directly, so that table must exist by now. Type '1' with a box code
  // is the same pair that a posted box message gets. No temporary code is set, so the line cannot
  // be taken for a resend.
  Statement q = store.prepare(
      "INSERT INTO chat_messages (roomcode, usercode, username, message, type, boxcode, utctime) "
      "VALUES (?1, ?2, ?3, ?4, '1', ?5, ?6)");
  q.bind(1, roomcode).bind(2, QString::number(usercode)).bind(3, username).bind(4, text);
  q.bind(5, QString::number(boxcode)).bind(6, rooms::nextStamp());
  return q.run();
}

// An item of the approval form: its kind, name, place and parent.
Json formItem(const char* type, const char* name, int index, int parent, double px, double py, double w,
              double h) {
  // Starts from a text item and replaces the kind, place and parent. Unlike the consent form's
  // items, these are not marked as necessary.
  Json item = textItem(index, name, px, py);
  item["type"] = type;
  item["parentindex"] = parent;
  item["width"] = w;
  item["height"] = h;
  item["bnecessity"] = false;
  return item;
}

// A one-page A4 PDF (595 x 842 points) around a content stream written by
// hand: the service runs without a GUI application, so nothing that needs
// fonts. Offsets in the cross-reference table are counted as written.
QByteArray onePagePdf(const QByteArray& content) {
  // An object's number is its place in this list plus one, and the references "2 0 R" to "4 0 R"
  // rely on that order. The content must end with a line break, because "endstream" follows it
  // directly.
  QList<QByteArray> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>",
      "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (qsizetype i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's number. The header line is
    // 9 bytes long, so the first offset is 9.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // The table counts one entry more than there are objects, for the free entry 0: four objects
  // give 5, and /Size has to say the same.
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // PDF readers expect entries of exactly 20 bytes: ten digits, a space, five digits, a space, the
  // letter, a space and the line break. The padding and the blank before the break keep that
  // length.
  for (const qsizetype at : offsets) pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// The approval form's page: a title band, the box of the content and the
// approval table of two slots, where the form's items lie (page units
// x 595 / 1280).
QByteArray approvalFormPdf() {
  // Drawn in points from the bottom left, so the numbers must be kept in step with the items in
  // loadApprovalBox. The content item at x 129 with width 710 becomes 60 and 330 points after
  // scaling by 595 / 1280. The divider at 430 falls where the second slot starts, 215 units into
  // the approval item.
  const QByteArray content =
      "0.93 0.95 0.98 rg 40 742 515 60 re f\n"
      "0.2 0.35 0.6 RG 2 w 40 742 m 555 742 l S\n"
      "0.55 0.55 0.55 RG 1 w 60 610 330 60 re S\n"
      "330 368 200 80 re S 430 368 m 430 448 l S\n"
      "0.8 0.8 0.8 RG 40 120 m 555 120 l S\n";
  return onePagePdf(content);
}

// A rectangle of page space (1280 units across an A4 page) as the PDF's
// "x y w h re" operands, in points from the page's bottom left.
QByteArray pdfRect(double x, double y, double w, double h) {
  constexpr double k = 595.0 / 1280.0;
  const auto n = [](double v) { return QByteArray::number(v, 'f', 2); };
  // Page space counts y downwards and PDF upwards, so the rectangle's lower edge, y + h, is taken
  // from the page height. The name frame (160, 180, 420, 64) comes to about 74.4, 728.6, 195.2 and
  // 29.75.
  return n(x * k) + ' ' + n(842 - (y + h) * k) + ' ' + n(w * k) + ' ' + n(h * k);
}

// The consent form's items in page space; the frames printed for them lie
// on the same rectangles, so the answers (the mark drawn in its item's
// middle) sit in their boxes.
struct ConsentFrame {
  // Positions and sizes are in page units, 1280 across, not in points.
  const char* type;
  const char* name;
  double x, y, w, h;
};
// The order matters: consentItems numbers the items by it, and consentAnswer refers to them by
// those numbers and by the same names. The sketch is placed by these rectangles too.
constexpr ConsentFrame kConsentFrames[] = {
    {"text", "이름", 160, 180, 420, 64},
    {"date", "날짜", 160, 300, 420, 64},
    {"checkbox", "동의", 160, 400, 36, 36},
};

// The consent form's background: the document the build printed (two pages
// of Korean text and the frames), or, when it was not made, a page of faint
// ruled lines and the frames alone.
QByteArray consentFormPdf() {
  // An empty result means there is no printed document, and the simple page is drawn instead.
  // Either way the form's items stay at the same places.
  const QByteArray printed = demo_media::mediaFile(QStringLiteral("consent_form.pdf"));
  if (!printed.isEmpty()) return printed;
  QByteArray content = "0.75 G 0.8 w\n";
  // Rules run from y 760 down to 88 in steps of 28, which makes 25 lines; 60 itself is left out.
  for (int y = 760; y > 60; y -= 28)
    content += "40 " + QByteArray::number(y) + " m 555 " + QByteArray::number(y) + " l S\n";
  // A darker and thicker pen for the frames, so that they stand out from the rules drawn before
  // them.
  content += "0.2 G 1.2 w\n";
  for (const ConsentFrame& f : kConsentFrames) content += pdfRect(f.x, f.y, f.w, f.h) + " re S\n";
  return onePagePdf(content);
}

// Keeps the bytes among the uploads, named by their digest, as an upload
// would; the stored name.
QString storeDemoFile(StateStore& store, const QString& filesDir, const QByteArray& bytes,
                      const QString& extension, const char* contentType) {
  const QString sha =
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  // Equal bytes with the same extension give the same name, so loading the demo again does not
  // pile up copies.
  const QString stored = sha + extension;
  if (!QDir().mkpath(filesDir)) return QString();
  QFile out(QDir(filesDir).filePath(stored));
  // A file already there under this name is taken to hold the same bytes and is not written again;
  // the row below is still refreshed.
  if (!out.exists()) {
    // A write that takes fewer bytes than given counts as a failure. The empty name is the sign of
    // failure that the callers test for.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return QString();
    out.close();
  }
  Statement insert = store.prepare(
      "INSERT OR REPLACE INTO uploaded_files (name, stem, kind, content_type, size, sha256, inserted) "
      "VALUES (?1, ?2, 'attachment', ?6, ?3, ?4, ?5)");
  // Name and stem differ only by the extension. The content type is parameter 6, although it
  // stands fourth in the VALUES list, so the binds go by number and not by position.
  insert.bind(1, stored).bind(2, sha).bind(3, qint64(bytes.size())).bind(4, sha);
  insert.bind(5, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  insert.bind(6, QString::fromLatin1(contentType));
  return insert.run() ? stored : QString();
}

QString storeDemoPdf(StateStore& store, const QString& filesDir, const QByteArray& bytes) {
  return storeDemoFile(store, filesDir, bytes, QStringLiteral(".pdf"), "DOCUMENT");
}

// The teacher's correction over the consent form's first page, as the
// sketch layer saves it: a transparent PNG 1280 wide in the page's
// proportions (A4), a red ring round the consent mark and a tick beside
// the name.
QByteArray consentSketchPng() {
  // The height follows from the page's proportions: 1280 x 842 / 595 is about 1811. The record
  // that loadConsentForm writes states 1280 by 1810 and has to match.
  QImage image(1280, 1810, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it must be cleared before drawing. Transparent lets
  // the form show through.
  image.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE5, 0x39, 0x35), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The ring's middle is (178, 418), the same as that of the checkbox frame, 36 wide at (160,
    // 400). The tick below starts at x 610, to the right of the name frame, which ends at 580.
    p.drawEllipse(QRectF(130, 370, 96, 96));
    p.drawPolyline(QPolygonF({QPointF(610, 210), QPointF(635, 240), QPointF(690, 170)}));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes straight into bytes, and it must be open for writing before save is called.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

Json consentItem(const char* type, int index, const char* name, double px, double py, double w, double h) {
  // Replaces only the kind and size of a text item, so the item stays marked as necessary.
  Json item = textItem(index, name, px, py);
  item["type"] = type;
  item["width"] = w;
  item["height"] = h;
  return item;
}

Json consentItems() {
  Json items = Json::array();
  // Counts up with the frames, giving 0 for the name, 1 for the date and 2 for the checkbox.
  int index = 0;
  for (const ConsentFrame& f : kConsentFrames)
    items.push_back(consentItem(f.type, index++, f.name, f.x, f.y, f.w, f.h));
  return items;
}

Json consentAnswer(const QString& name) {
  // The values differ in kind: text for the name, a date and time as text for the date, and a JSON
  // true for the checkbox.
  return Json::array(
      {Json{{"pageindex", 1},
            {"index", 0},
            {"parentindex", -1},
            {"name", "이름"},
            {"value", name.toStdString()}},
       Json{{"pageindex", 1},
            {"index", 1},
            {"parentindex", -1},
            {"name", "날짜"},
            {"value", "2024-03-05 00:00:00.000"}},
       Json{{"pageindex", 1}, {"index", 2}, {"parentindex", -1}, {"name", "동의"}, {"value", true}}});
}

}  // namespace

// Sets up a second approver with a login and then the approval form with its owner's answer.
// Members and accounts come first; the page must be stored before the record, which names its
// file.
bool loadApprovalBox(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes,
                     const QString& filesDir, QString* error) {
  const auto fail = [error](const char* what) {
    *error = QStringLiteral("demo: cannot store ") + QString::fromUtf8(what);
    return false;
  };
  // QHash gives 0 for a name it does not hold, and nothing here checks for that.
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  const qint64 teacher2 = codes.value(QStringLiteral("teacher2"));
  // The vice principal: staff of the school, in no room yet. Without a
  // subject of their own the member name rule shows the department and the
  // duty, so pickers list "오세진 교무부 교감".
  const qint64 vice = accounts::allocateUserCode(store);
  const Json fields{{"username", "오세진"}, {"usertype", "1"},      {"usergrade", ""},    {"userclass", ""},
                    {"usernumber", ""},     {"userdept", "교무부"}, {"userduty", "교감"}, {"subject", ""}};
  // A code of zero or below means that none was allocated, so the member is not written in that
  // case.
  if (vice <= 0 || !accounts::putMember(store, groupcode, vice, fields, false))
    return fail("the vice principal");
  if (!accounts::createAccount(store, QString::fromLatin1(kDemoApproverEmail),
                               QString::fromLatin1(kDemoTeacherPassword), teacher2) ||
      !accounts::createAccount(store, QString::fromLatin1(kDemoViceEmail),
                               QString::fromLatin1(kDemoTeacherPassword), vice)) {
    return fail("the approvers' accounts");
  }

  const QString stored = storeDemoPdf(store, filesDir, approvalFormPdf());
  if (stored.isEmpty()) return fail("the approval form's page");
  // The items in the page space 1280 wide: the content, the approval item
  // and its two slots (inside it, in sequence order).
  Json contents = Json::array({formItem("text", "체험 내용", 0, -1, 129, 370, 710, 129),
                               formItem("approval", "결재", 1, -1, 710, 847, 430, 172),
                               formItem("signature", "결재1", 2, 1, 0, 0, 215, 172),
                               formItem("signature", "결재2", 3, 1, 215, 0, 215, 172)});
  // Entry 1 is the approval item. Its targets must name the same people in the same order as
  // approvalseq further down. The second place holds the text "UNDEFINED" instead of a user code,
  // and the vice principal is not entered.
  contents[1]["targetusercodes"] = Json::array({std::to_string(teacher2), "UNDEFINED"});
  const QString receiver = QString::number(teacher2);
  // The slots' positions are relative to their parent item: 0 and 215, each 215 wide, fill its
  // width of 430.
  Json record = box(groupcode, teacher, "FORM_BOXMESSAGE", kDemoApprovalTitle,
                    "가을 교외체험학습 신청서입니다. 결재 부탁드립니다.", {receiver}, {}, contents);
  // hashcode is the name the file was stored under, digest and extension; filename is the title
  // people see.
  record["canvas"] = Json{{"content_type", "DOCUMENT"},
                          {"hashcode", stored.toStdString()},
                          {"filename", "교외체험학습 신청서.pdf"},
                          {"extension", ".pdf"},
                          {"identifier", "sorvani"},
                          {"filesize", nullptr},
                          {"tags", Json::array()}};
  // box wrote an empty sequence into the properties text. It is parsed, given the real sequence
  // and written back as text, then the same keys are replaced on the record.
  Json properties = Json::parse(record.value("properties", "{}"));
  const Json sequence{{"hasapproval", true},
                      {"approvalseq", Json::array({std::to_string(teacher2), "UNDEFINED"})},
                      {"forwardseq", Json::array()}};
  properties["approvalsequence"] = sequence;
  record["properties"] = tixo::jsonText(properties);
  for (const auto& [key, value] : sequence.items()) record[key] = value;
  const std::optional<qint64> code = boxes::insertBoxMessage(store, record, {receiver});
  if (!code) return fail("the approval form");
  // One entry for each of the form's four items, with matching index and parentindex. The approval
  // and both signatures are null, so the form starts out with nothing signed.
  const Json answer = Json::array(
      {Json{{"pageindex", 1},
            {"index", 0},
            {"parentindex", -1},
            {"name", "체험 내용"},
            {"value", "경주 역사 유적지 탐방 (10월 셋째 주, 2박 3일)"}},
       Json{{"pageindex", 1}, {"index", 1}, {"parentindex", -1}, {"name", "결재"}, {"value", nullptr}},
       Json{{"pageindex", 1}, {"index", 2}, {"parentindex", 1}, {"name", "결재1"}, {"value", nullptr}},
       Json{{"pageindex", 1}, {"index", 3}, {"parentindex", 1}, {"name", "결재2"}, {"value", nullptr}}});
  // The answer belongs to the teacher who owns the form, not to its receiver.
  if (!boxes::insertAnswer(store, *code, QString::number(teacher), QStringLiteral("DONE"), answer))
    return fail("the approval form's answer");
  return true;
}

// Stores a private document, a shared form, a message received by the teacher and a message of
// hers to the class. Only the last one's code is kept, because its answers and the chat line need
// it.
bool load(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes, qint64 classRoom,
          const QString& teacherName, QString* error) {
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  const qint64 teacher2 = codes.value(QStringLiteral("teacher2"));
  const QString s1 = QString::number(codes.value(QStringLiteral("student1")));
  const QString s2 = QString::number(codes.value(QStringLiteral("student2")));
  const QString s3 = QString::number(codes.value(QStringLiteral("student3")));
  const auto fail = [error](const char* what) {
    *error = QStringLiteral("demo: cannot store ") + QString::fromUtf8(what);
    return false;
  };

  // Her private document and the other teacher's shared form.
  if (!boxes::insertBoxMessage(store,
                               box(groupcode, teacher, "PRIVATE", "2학기 학부모 총회 안내 (초안)",
                                   "총회 일정과 준비물을 정리한 초안입니다.", {}, {},
                                   Json::array({textItem(0, "참석 여부", 120, 300)})),
                               {})) {
    return fail("the private document");
  }
  if (!boxes::insertBoxMessage(
          store,
          box(groupcode, teacher2, "PUBLIC_FORM", "결석계", "결석 사유와 기간을 적는 공유 서식입니다.", {},
              {}, Json::array({textItem(0, "결석 사유", 120, 300), textItem(1, "기간", 120, 420)})),
          {})) {
    return fail("the shared form");
  }

  // The other teacher's message to her, not read yet.
  if (!boxes::insertBoxMessage(store,
                               box(groupcode, teacher2, "BOXMESSAGE", "교과 협의회 회의록 확인",
                                   "지난 협의회 회의록을 확인해 주세요.", {QString::number(teacher)}, {},
                                   Json::array({textItem(0, "확인 의견", 120, 300)})),
                               {QString::number(teacher)})) {
    return fail("the received box message");
  }

  // Her message to the class room, answered by one student, read by another.
  const std::optional<qint64> consult = boxes::insertBoxMessage(
      store,
      box(groupcode, teacher, "BOXMESSAGE", "학부모 상담 주간 참석 여부",
          "상담 주간(다음 주 월~금)에 참석하실 수 있는지 알려 주세요.", {s1, s2, s3},
          {QString::number(classRoom)},
          Json::array({textItem(0, "참석 여부", 120, 300), textItem(1, "희망 시간", 120, 420)})),
      {s1, s2, s3});
  if (!consult) return fail("the class room's box message");
  // Covers three cases for one box: the first student has answered, the second has only read it
  // and has an empty list, and the third has no entry.
  if (!boxes::answerBox(store, *consult, s1, QStringLiteral("DONE"), answered("참석", "화요일 오후 4시")) ||
      !boxes::answerBox(store, *consult, s2, QStringLiteral("READ"), Json::array())) {
    return fail("the class room box's answers");
  }
  // Comes last because the line carries the box's code. Its text repeats the box's title.
  return addBoxLine(store, classRoom, teacher, teacherName, QStringLiteral("학부모 상담 주간 참석 여부"),
                    *consult)
             ? true
             : fail("the class room box's line");
}

bool loadConsentForm(StateStore& store, const QString& filesDir, qint64 groupcode,
                     const QHash<QString, qint64>& codes, const QHash<QString, QString>& names,
                     QString* error) {
  const qint64 teacher = codes.value(QStringLiteral("teacher"));
  const QString s1 = QString::number(codes.value(QStringLiteral("student1")));
  const QString s2 = QString::number(codes.value(QStringLiteral("student2")));
  const QString s3 = QString::number(codes.value(QStringLiteral("student3")));
  // Kept in a variable because its size is also stated in the canvas record below.
  const QByteArray pdf = consentFormPdf();
  const QString stored = storeDemoPdf(store, filesDir, pdf);
  if (stored.isEmpty()) {
    *error = QStringLiteral("demo: cannot store the consent form's background");
    return false;
  }
  Json form = box(groupcode, teacher, "BOXMESSAGE", "수련회 참가 동의서",
                  "수련회 참가에 동의하시면 이름과 날짜를 적고 동의에 표시해 주세요.", {s1, s2, s3}, {},
                  consentItems());
  form["canvas"] = Json{{"content_type", "DOCUMENT"},
                        {"hashcode", stored.toStdString()},
                        {"filename", "수련회_참가_동의서.pdf"},
                        {"extension", ".pdf"},
                        {"identifier", "sorvani"},
                        {"filesize", qint64(pdf.size())},
                        {"tags", Json::array()}};
  const std::optional<qint64> code = boxes::insertBoxMessage(store, form, {s1, s2, s3});
  // The test of code comes first and stops the chain, so *code is not read when the insert failed.
  // All three students answer under the names passed in.
  if (!code ||
      !boxes::answerBox(store, *code, s1, QStringLiteral("DONE"),
                        consentAnswer(names.value(QStringLiteral("student1")))) ||
      !boxes::answerBox(store, *code, s2, QStringLiteral("DONE"),
                        consentAnswer(names.value(QStringLiteral("student2")))) ||
      !boxes::answerBox(store, *code, s3, QStringLiteral("DONE"),
                        consentAnswer(names.value(QStringLiteral("student3"))))) {
    *error = QStringLiteral("demo: cannot store the consent form");
    return false;
  }
  // The teacher's memos on two answers (what the portfolio pastes into a
  // record), and her correction sketched over the first one.
  const QByteArray png = consentSketchPng();
  // The sketch goes through the same store as the PDFs, but as an image, and is found again by the
  // returned name.
  const QString sketchFile = storeDemoFile(store, filesDir, png, QStringLiteral(".png"), "IMAGE");
  if (sketchFile.isEmpty()) {
    *error = QStringLiteral("demo: cannot store the consent form's sketch");
    return false;
  }
  // One drawing by the teacher for page 1. The size in pixels and in bytes describes the PNG made
  // above, so it has to change with it.
  const Json sketch =
      Json::array({Json{{"usercode", std::to_string(teacher)},
                        {"content_data", Json::array({Json{{"pageindex", 1},
                                                           {"content_type", "IMAGE"},
                                                           {"filename", sketchFile.toStdString()},
                                                           {"extension", ".PNG"},
                                                           {"filesize", qint64(png.size())},
                                                           {"imagesize", Json::array({1280, 1810})}}})}}});
  // The memos go onto the answers stored above, so this step has to follow them. The second
  // student gets a memo only, with a null in place of the sketch; the third answer stays without
  // either.
  if (!boxes::annotateAnswer(store, *code, s1,
                             QStringLiteral("수련회 안전 수칙을 꼼꼼히 읽고 보호자 동의를 빠짐없이 받아 옴."),
                             sketch) ||
      !boxes::annotateAnswer(store, *code, s2,
                             QStringLiteral("참가 동의서를 기한보다 일찍 제출하고 준비물을 스스로 챙김."),
                             Json())) {
    *error = QStringLiteral("demo: cannot store the consent form's memos");
    return false;
  }
  return true;
}

}  // namespace tixo::service::demo_boxes
