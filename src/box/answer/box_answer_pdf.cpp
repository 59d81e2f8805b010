/*
 * Draws the answers of a filled-in form onto its background PDF with PoDoFo and returns the new
 * file or an error. drawAnswers() loads the document, groups child items by parent and sends each
 * top-level item through drawItem(), which picks a box and a text, mark or picture by type. The
 * public functions hold the geometry and decide what counts as an answer; PageDrawer turns their
 * top-down coordinates into PDF's bottom-up ones. On each page one factor, the shown width over
 * kPage, scales positions and sizes alike.
 */
#include "box/answer/box_answer_pdf.h"

#include "api/download_names.h"
#include "api/upload_paths.h"
#include "box/answer/box_input_rules.h"
#include "foundation/date_time.h"
#include "foundation/json_write.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>

#include <podofo/podofo.h>

#include <cmath>
#include <mutex>
#include <stdexcept>

namespace tixo::box::box_answer_pdf {

namespace {

using namespace PoDoFo;

constexpr double kPage = MovableBoxData::kPageWidth;

bool isType(const MovableBoxData& item, const char* type) { return item.type == QLatin1String(type); }

// Where the answers are drawn: the page as it is shown (its visible box,
// turned by its rotation), measured from its top-left corner downwards.
struct ShownPage {
  double width = 0;
  double height = 0;
  // Maps the shown page, y upwards from its bottom-left, to user space.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

ShownPage shownPageOf(const PdfPage& page) {
  PdfRect box = page.GetCropBox();
  // A crop box without a positive area gives way to the media box; the negated comparison catches
  // NaN too.
  if (!(box.GetWidth() > 0) || !(box.GetHeight() > 0)) box = page.GetMediaBox();
  const double l = box.GetLeft();
  const double bottom = box.GetBottom();
  const double r = l + box.GetWidth();
  const double t = bottom + box.GetHeight();
  int rotation = page.GetRotation() % 360;
  // In C++ the remainder keeps the sign, so -90 becomes 270 here.
  if (rotation < 0) rotation += 360;
  ShownPage s;
  switch (rotation) {
    case 90:
      // A box from (0, 0) to (600, 800) is shown as 800 x 600. Its shown bottom-left (0, 0) maps
      // to (600, 0) in user space, and its shown top-left (0, 600) to (0, 0).
      s = {box.GetHeight(), box.GetWidth(), 0, 1, -1, 0, r, bottom};
      break;
    case 180:
      s = {box.GetWidth(), box.GetHeight(), -1, 0, 0, -1, r, t};
      break;
    case 270:
      s = {box.GetHeight(), box.GetWidth(), 0, -1, 1, 0, l, t};
      break;
    default:
      s = {box.GetWidth(), box.GetHeight(), 1, 0, 0, 1, l, bottom};
      break;
  }
  return s;
}

// Puts the page's own content in a graphics state of its own, so that a
// transformation or colour it leaves behind does not reach the answers
// drawn after it (the last content stream).
void isolatePageContent(PdfMemDocument& doc, PdfPage& page) {
  PdfObject* contents = page.GetObject()->GetIndirectKey(PdfName("Contents"));
  // A single content stream has been wrapped by isolateSingleContentStream() before drawing, so
  // only arrays are handled here.
  if (!contents || !contents->IsArray()) return;
  PdfArray& list = contents->GetArray();
  if (list.size() < 2) return;  // only the answers' own stream
  PdfObject* save = doc.GetObjects().CreateObject();
  save->GetStream()->Set("q\n");
  PdfObject* restore = doc.GetObjects().CreateObject();
  restore->GetStream()->Set("Q\n");
  // An array of [A, B, answers] becomes [save, A, B, restore, answers], which leaves the answers
  // outside the page's own state.
  PdfArray wrapped;
  wrapped.push_back(save->Reference());
  for (size_t i = 0; i + 1 < list.size(); ++i) wrapped.push_back(list[i]);
  wrapped.push_back(restore->Reference());
  wrapped.push_back(list[list.size() - 1]);
  list = wrapped;
}

// A page whose content is one stream gets the answers appended to that
// very stream; whatever transformation the page's content leaves behind
// (many writers set one and never restore it) would reach the answers. So
// the stream's own content is closed in a graphics state of its own first.
void isolateSingleContentStream(PdfPage& page) {
  PdfObject* contents = page.GetObject()->GetIndirectKey(PdfName("Contents"));
  if (!contents || contents->IsArray() || !contents->HasStream()) return;
  PdfStream* stream = contents->GetStream();
  char* data = nullptr;
  pdf_long length = 0;
  // Gives a decoded copy that PoDoFo allocates, hence podofo_free() below.
  stream->GetFilteredCopy(&data, &length);
  std::string wrapped = "q\n";
  if (data) wrapped.append(data, size_t(length));
  podofo_free(data);
  // The line break keeps the closing operator apart from a last token that ends without a space.
  wrapped += "\nQ\n";
  stream->Set(wrapped.data(), pdf_long(wrapped.size()));
}

// Draws on one page. Rectangles come in shown-page units measured from the top-left; up() flips
// them, and the matrix set in the constructor turns them with the page. finish() has to be called
// before the drawer goes, also when drawing fails.
class PageDrawer {
 public:
  PageDrawer(PdfMemDocument& doc, PdfPage& page, PdfFont* font)
      : doc_(doc), shown_(shownPageOf(page)), font_(font) {
    painter_.SetPage(&page);
    painter_.SetTransformationMatrix(shown_.a, shown_.b, shown_.c, shown_.d, shown_.e, shown_.f);
  }

  // Taken from the width alone and used on both axes, so items keep their proportions.
  double factor() const { return shown_.width / kPage; }

  void finish() { painter_.FinishPage(); }

  void fillWhite(const QRectF& r) {
    painter_.SetColor(1.0, 1.0, 1.0);
    // A PDF rectangle starts at its lower-left corner, so the bottom edge is the one flipped: on a
    // page 800 high, a bottom of 100 gives 700.
    painter_.Rectangle(r.left(), up(r.bottom()), r.width(), r.height());
    painter_.Fill();
  }

  // The text by the answers' layout rule: its lines as one block in the
  // room, cut at the room's edges.
  void text(const QString& text, const model::box_answer_layout::AnswerText& layout) {
    drawLines(text, layout, layout.wraps);
  }

  // A check mark: one line centred in its box.
  void mark(const QString& text, const QRectF& box, double size) {
    model::box_answer_layout::AnswerText layout;
    layout.fontSize = size;
    layout.room = box;
    layout.alignment = Qt::AlignCenter;
    drawLines(text, layout, false);
  }

  void image(const QImage& picture, const QRectF& into) {
    // This format has the bytes R, G, B, A in memory on every machine, which the 4 * x offsets
    // below rely on, and its colours are not premultiplied, as the separate mask needs.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width();
    const int h = rgba.height();
    QByteArray rgb;
    QByteArray alpha;
    rgb.reserve(qsizetype(w) * h * 3);
    alpha.reserve(qsizetype(w) * h);
    for (int y = 0; y < h; ++y) {
      const uchar* row = rgba.constScanLine(y);
      for (int x = 0; x < w; ++x) {
        rgb.append(char(row[4 * x])).append(char(row[4 * x + 1])).append(char(row[4 * x + 2]));
        alpha.append(char(row[4 * x + 3]));
      }
    }
    // An RGB image in PDF has no alpha channel, so the transparency goes into a gray image of the
    // same size, attached as a soft mask.
    PdfImage mask(&doc_);
    mask.SetImageColorSpace(ePdfColorSpace_DeviceGray);
    PdfMemoryInputStream alphaStream(alpha.constData(), alpha.size());
    mask.SetImageData(unsigned(w), unsigned(h), 8, &alphaStream);
    PdfImage bitmap(&doc_);
    bitmap.SetImageColorSpace(ePdfColorSpace_DeviceRGB);
    PdfMemoryInputStream rgbStream(rgb.constData(), rgb.size());
    bitmap.SetImageData(unsigned(w), unsigned(h), 8, &rgbStream);
    bitmap.SetImageSoftmask(&mask);
    // DrawImage() takes scales, not sizes: 320 pixels into a box 160 wide give 0.5. The divisors
    // are not zero, since signatureFor() throws rather than return a null picture.
    painter_.DrawImage(into.left(), up(into.bottom()), &bitmap, into.width() / w, into.height() / h);
  }

 private:
  // From the page's top downwards to PDF's bottom upwards.
  double up(double y) const { return shown_.height - y; }

  void drawLines(const QString& text, const model::box_answer_layout::AnswerText& layout, bool wrapped) {
    const double size = layout.fontSize;
    const QRectF& box = layout.room;
    if (text.isEmpty() || !(size > 0) || box.isEmpty()) return;
    // Set before the metrics are read, because widths, ascent and descent follow the font's
    // current size, and one font serves all pages and items.
    font_->SetFontSize(float(size));
    painter_.SetFont(font_);
    const PdfFontMetrics* m = font_->GetFontMetrics();
    const double ascent = m->GetAscent();
    const double descent = m->GetDescent();  // below the baseline: negative
    // With an ascent of 9 and a descent of -3 a line is 12 high; a block whose top is 100 then has
    // its baselines at 109 and 121.
    const double line = ascent - descent;
    QStringList lines;
    if (wrapped) {
      lines = wrap(text, box.width(), *m);
    } else {
      QString one = text;
      // Text that does not wrap stays on one line, its breaks turned into blanks.
      one.replace(QLatin1Char('\n'), QLatin1Char(' '));
      lines << one;
    }
    const double top = model::box_answer_layout::blockTop(layout, line * double(lines.size()));
    // A clip is undone only by restoring the graphics state; without the matching Restore() it
    // would cut off the items drawn later.
    painter_.Save();
    painter_.SetClipRect(box.left(), up(box.bottom()), box.width(), box.height());
    // The fill colour may still be white from fillWhite(), which would make the text invisible.
    painter_.SetColor(0.0, 0.0, 0.0);
    for (qsizetype k = 0; k < lines.size(); ++k) {
      const QString& l = lines.at(k);
      const double x = model::box_answer_layout::lineLeft(layout, widthOf(l, *m));
      const double baseline = top + line * double(k) + ascent;
      const QByteArray utf8 = l.toUtf8();
      // The cast picks the constructor that reads UTF-8; a plain char pointer would be taken as
      // PDF's single-byte encoding.
      painter_.DrawText(x, up(baseline), PdfString(reinterpret_cast<const pdf_utf8*>(utf8.constData())));
    }
    painter_.Restore();
  }

  static double widthOf(const QString& text, const PdfFontMetrics& m) {
    double w = 0;
    // Adds up single characters without kerning, the same measure wrap() uses, so line breaks and
    // alignment agree.
    for (const QChar ch : text) w += m.UnicodeCharWidth(ch.unicode());
    return w;
  }

  // The text's lines: its own line breaks, and a break before the character
  // that would run past the width (at the last blank when there is one).
  static QStringList wrap(const QString& text, double width, const PdfFontMetrics& m) {
    QStringList out;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
      QString line;
      double used = 0;
      for (const QChar ch : paragraph) {
        const double w = m.UnicodeCharWidth(ch.unicode());
        // The empty-line test lets a character wider than the room stand on a line of its own
        // instead of leaving an empty line before it.
        if (!line.isEmpty() && used + w > width) {
          const qsizetype blank = line.lastIndexOf(QLatin1Char(' '));
          // With characters 1 wide and a room of 8, "hello world" overflows at the "r": "hello"
          // goes out, "wo" moves down and the line goes on to "world".
          if (blank > 0 && !ch.isSpace()) {
            out << line.left(blank);
            line = line.mid(blank + 1);
          } else {
            out << line;
            line.clear();
          }
          // Counted anew, because the line may now hold the end of the word moved down.
          used = widthOf(line, m);
          // A blank that falls at the break is dropped, so the next line does not start with it.
          if (ch.isSpace() && line.isEmpty()) continue;
        }
        line += ch;
        used += w;
      }
      // Added for an empty paragraph too, so two line breaks in a row leave a blank line.
      out << line;
    }
    return out;
  }

  PdfMemDocument& doc_;
  ShownPage shown_;
  PdfFont* font_;
  PdfPainter painter_;
};

// Rasterises a signature for its slot; throws when the slot is too small.
QImage signatureFor(const QString& svg, double width, double height) {
  const std::optional<QSize> pixels = signaturePixels(width, height);
  if (!pixels) throw std::runtime_error("Invalid image dimensions.");
  QImage picture = signatureImage(svg, *pixels);
  if (picture.isNull()) throw std::runtime_error("a signature is not an SVG picture");
  return picture;
}

QString valueString(const tixo::Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : tixo::valueText(value);
}

void drawItem(PageDrawer& page, const MovableBoxData& x,
              const QHash<std::int64_t, QList<const MovableBoxData*>>& kids) {
  const double f = page.factor();
  // Painted before the value, which drawItem() puts on top at its end.
  if (isType(x, "format") || isType(x, "date")) page.fillWhite(whiteCover(x, f));
  if (isType(x, "checkbox")) {
    if (const std::optional<QString> mark = checkMarkText(x.value))
      page.mark(*mark, checkMarkBox(x, f), kCheckMarkSize * f);
    return;
  }
  if (isType(x, "radio")) {
    // The marks come from the options' values; the group's own value is not read.
    for (const MovableBoxData* option : kids.value(x.index))
      if (const std::optional<QString> mark = checkMarkText(option->value))
        page.mark(*mark, radioMarkBox(x, *option, f), kCheckMarkSize * f);
    return;
  }
  if (isType(x, "approval")) {
    for (const MovableBoxData* slot : kids.value(x.index)) {
      if (slot->value.is_null()) continue;
      // Rasterised for the whole slot, then scaled into the slightly smaller box inside it.
      page.image(signatureFor(valueString(slot->value), slot->width * f, slot->height * f),
                 approvalSlotBox(x, *slot, f));
    }
    return;
  }
  if (isType(x, "signature")) {
    if (x.value.is_null()) return;
    page.image(signatureFor(valueString(x.value), x.width * f, x.height * f), signatureBox(x, f));
    return;
  }
  if (const std::optional<QString> shown = drawnText(x)) page.text(*shown, textBox(x, f));
}

// drawAnswers() holds this lock for its whole run, so one export at a time uses PoDoFo and sets
// its global logging switches.
std::mutex& exportLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

model::box_answer_layout::AnswerText textBox(const MovableBoxData& item, double f) {
  return model::box_answer_layout::answerText(item, f);
}

QRectF checkMarkBox(const MovableBoxData& item, double f) {
  // Grows the item by 7 on each side and keeps its centre: 20 x 20 at (100, 100) becomes 34 x 34
  // at (93, 93) for a factor of 1.
  return QRectF((item.px - 7) * f, (item.py - 7) * f, (item.width + 14) * f, (item.height + 14) * f);
}

QRectF radioMarkBox(const MovableBoxData& group, const MovableBoxData& option, double f) {
  // An option's position is relative to its group: a group at 200 and an option at 30 put the left
  // edge at 224 for a factor of 1.
  return QRectF((group.px + option.px - 6) * f, (group.py + option.py - 6) * f, (option.width + 14) * f,
                (option.height + 14) * f);
}

QRectF approvalSlotBox(const MovableBoxData& group, const MovableBoxData& slot, double f) {
  // Moved in by 2 and made 2 smaller, so the right and bottom edges stay on the slot's own: a slot
  // at 10, 50 wide, in a group at 100 spans 112 to 160.
  return QRectF((group.px + slot.px + 2) * f, (group.py + slot.py + 2) * f, (slot.width - 2) * f,
                (slot.height - 2) * f);
}

QRectF signatureBox(const MovableBoxData& item, double f) {
  // Leaves 1 unit free on every side, so an item 30 wide gets a box of 28.
  return QRectF((item.px + 1) * f, (item.py + 1) * f, (item.width - 2) * f, (item.height - 2) * f);
}

QRectF whiteCover(const MovableBoxData& item, double f) { return signatureBox(item, f); }

// Returns the text to draw, or nothing when the item has no answer or its type is drawn in another
// way. Text, number and phone items count only a non-empty JSON string as an answer.
std::optional<QString> drawnText(const MovableBoxData& item) {
  const tixo::Json& v = item.value;
  if (isType(item, "text") || isType(item, "number") || isType(item, "phone")) {
    if (!v.is_string() || v.get<std::string>().empty()) return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
  }
  if (isType(item, "format") || isType(item, "list")) {
    if (v.is_null()) return std::nullopt;
    const QString text = valueString(v);
    // The unanswered list keeps "..." for the other clients; it is no answer.
    if (isType(item, "list") && text == box_input::kListPlaceholder) return std::nullopt;
    return text;
  }
  if (isType(item, "date")) {
    if (v.is_null()) return std::nullopt;
    const std::optional<tixo::DateTime> time = tixo::DateTime::tryParse(QStringView(valueString(v)));
    if (!time) return std::nullopt;
    // The day is taken in local time: 20:00 UTC on 1 May is already 2 May where clocks run nine
    // hours ahead.
    const tixo::DateTime local = time->toLocal();
    return QStringLiteral("%1년 %2월 %3일").arg(local.year()).arg(local.month()).arg(local.day());
  }
  if (isType(item, "checkbox") || isType(item, "radio") || isType(item, "approval") ||
      isType(item, "signature"))
    return std::nullopt;
  // For the remaining types null gives an empty text, at which drawLines() returns without
  // drawing.
  return v.is_null() ? QString() : valueString(v);
}

std::optional<QString> checkMarkText(const tixo::Json& value) {
  if (value.is_null()) return std::nullopt;
  // Only a JSON true gives the "V"; other values that are not null give an empty mark, which draws
  // nothing.
  return value.is_boolean() && value.get<bool>() ? QStringLiteral("V") : QString();
}

std::optional<QSize> signaturePixels(double width, double height) {
  double w = width;
  double h = height;
  // Small slots are enlarged in proportion for a sharper picture: 80 x 40 becomes 320 x 160. Slots
  // 320 wide or more keep their size.
  if (w > 0 && w < 320) {
    h *= 320 / w;
    w = 320;
  }
  // Whole pixels; a side that is whole but for rounding noise
  // (60 x 320 / 150 = 127.99999...) keeps its whole value.
  const double fw = std::floor(w + 1e-9);
  const double fh = std::floor(h + 1e-9);
  // Refuses a side below one whole pixel, such as a height of 0.5, and NaN; signatureFor() turns
  // that into an error.
  if (!(fw >= 1) || !(fh >= 1)) return std::nullopt;
  return QSize(int(fw), int(fh));
}

QImage signatureImage(const QString& svg, QSize pixels) {
  QByteArray bytes = svg.toUtf8();
  // The buffer reads from bytes without owning it, so bytes has to outlive the reader.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "svg");
  // Set before read(), so that the drawing is rendered at this size rather than scaled afterwards.
  reader.setScaledSize(pixels);
  QImage drawn = reader.read();
  if (drawn.isNull()) return QImage();
  return drawn.convertToFormat(QImage::Format_ARGB32);
}

QString exportBaseName(const QString& authorName, const QString& title, bool hasItems) {
  const QString t = api::dio_helper::normalizeNFD2NFC(title);
  // Author "Kim" and title "Report" give "[Kim]Report" with items and "Report" without, before
  // safeBaseName() has its turn.
  const QString name =
      hasItems ? QStringLiteral("[") + api::dio_helper::normalizeNFD2NFC(authorName) + QStringLiteral("]") + t
               : t;
  return api::dio_helper::safeBaseName(name);
}

QString answerFontPath() {
  // Searched once per process: the first existing file is kept, and so is an empty result when
  // none is found.
  static const QString found = [] {
    const QString relative = QStringLiteral("fonts/truetype/nanum/NanumGothic.ttf");
    QStringList candidates = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, relative);
    candidates << QStringLiteral("/usr/share/") + relative << QStringLiteral("/usr/local/share/") + relative;
    for (const QString& path : std::as_const(candidates))
      if (QFile::exists(path)) return path;
    return QString();
  }();
  return found;
}

Result drawAnswers(const QByteArray& backgroundPdf, const QList<MovableBoxData>& items,
                   const Options& options) {
  const std::lock_guard<std::mutex> one(exportLock());
  PdfError::EnableLogging(false);
  PdfError::EnableDebug(false);
  Result result;
  try {
    PdfMemDocument doc;
    doc.LoadFromBuffer(backgroundPdf.constData(), long(backgroundPdf.size()));
    const QString fontPath = options.fontPath.isEmpty() ? answerFontPath() : options.fontPath;
    const QByteArray fontFile = fontPath.toLocal8Bit();
    // The identity encoding reaches characters outside the single-byte encodings, such as Hangul.
    // Without a font path, the null makes PoDoFo look the font up by name.
    PdfFont* font = doc.CreateFontSubset("NanumGothic", false, false, false,
                                         PdfEncodingFactory::GlobalIdentityEncodingInstance(),
                                         fontFile.isEmpty() ? nullptr : fontFile.constData());
    if (!font) throw std::runtime_error("the answer font cannot be loaded");

    // Holds pointers into items, which stays unchanged during the export.
    QHash<std::int64_t, QList<const MovableBoxData*>> kids;
    for (const MovableBoxData& item : items)
      if (item.parentIndex >= 0) kids[item.parentIndex] << &item;

    const int pages = doc.GetPageCount();
    // Counts from 1 as pageIndex does, while GetPage() counts from 0. Items whose pageIndex lies
    // outside the document are not drawn.
    for (int n = 1; n <= pages; ++n) {
      QList<const MovableBoxData*> onPage;
      for (const MovableBoxData& item : items)
        if (item.isTopLevel() && item.pageIndex == n) onPage << &item;
      if (onPage.isEmpty()) continue;  // copied unchanged
      PdfPage* page = doc.GetPage(n - 1);
      // Has to come before the drawer, whose constructor hands the page to the painter.
      isolateSingleContentStream(*page);
      PageDrawer drawer(doc, *page, font);
      try {
        for (const MovableBoxData* item : std::as_const(onPage)) drawItem(drawer, *item, kids);
      } catch (...) {
        drawer.finish();  // closes the page's open stream before the document goes
        throw;
      }
      drawer.finish();
      // Waits for finish(), because it takes the last entry of the contents array to be the
      // finished answers.
      isolatePageContent(doc, *page);
    }
    PdfRefCountedBuffer buffer;
    PdfOutputDevice device(&buffer);
    doc.Write(&device);
    // The length comes from the device, since the buffer may have more room allocated than was
    // written.
    result.pdf = QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
  } catch (const PdfError& e) {
    const char* what = PdfError::ErrorMessage(e.GetError());
    result.error = QStringLiteral("PDF: ") + QString::fromUtf8(what ? what : "error");
  } catch (const std::exception& e) {
    result.error = QString::fromUtf8(e.what());
  }
  if (!result.ok()) result.pdf.clear();
  return result;
}

}  // namespace tixo::box::box_answer_pdf
