#pragma once
// The answers of a box drawn onto its background PDF: the one unit that
// every export of filled boxes goes through (the fill-in screen's download,
// the check screen's single and batch exports).
//
// For each page, f = the page's width in points / 1280; every item length
// is multiplied by f, y included (page space runs down from the page's top
// with the same factor as x). Only top-level items of the page are drawn,
// in list order; radio marks and approval signatures through their group.
// Texts are drawn in NanumGothic, embedded once per document as a subset
// with its Unicode map (so the text extracts as typed), by the answers'
// layout rule that the screen follows too (box/model/box_answer_layout.h:
// size, room inside the item, alignment, lines); check marks are "V" at
// 18 x f; signatures (SVG text) are rasterised at least 320 pixels wide and
// drawn into their slot with their transparency; "format" and "date" items
// first cover their rectangle with white. Pages keep whatever the
// background draws; the answers are drawn over it in a graphics state of
// their own, whatever state the page's content left.
//
// drawAnswers is plain work on values: it may run on a worker thread (one
// document at a time; the calls are serialised).

#include "box/model/box_answer_layout.h"
#include "box/model/movable_box_model.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

namespace tixo::box::box_answer_pdf {

struct Options {
  // A TrueType font file; empty: NanumGothic as installed (answerFontPath).
  QString fontPath;
};

struct Result {
  QByteArray pdf;
  QString error;  // empty on success
  bool ok() const { return error.isEmpty(); }
};

// The background with the answers of the items (all pages, any order: the
// list's order is kept per page) drawn on its pages. A background that
// cannot be read, a font that cannot be loaded or a signature that cannot be
// rasterised gives the error and no bytes.
Result drawAnswers(const QByteArray& backgroundPdf, const QList<MovableBoxData>& items,
                   const Options& options = {});

// --- geometry and texts, in points measured from the page's top-left ---

// The size, room and alignment of a text answer at f (the layout rule).
model::box_answer_layout::AnswerText textBox(const MovableBoxData& item, double f);
inline constexpr double kCheckMarkSize = 18;
QRectF checkMarkBox(const MovableBoxData& item, double f);
QRectF radioMarkBox(const MovableBoxData& group, const MovableBoxData& option, double f);
QRectF approvalSlotBox(const MovableBoxData& group, const MovableBoxData& slot, double f);
QRectF signatureBox(const MovableBoxData& item, double f);
QRectF whiteCover(const MovableBoxData& item, double f);

// The text drawn for a top-level item of a text kind (every kind but
// checkbox, radio, approval and signature), or none when nothing is drawn:
// text, number and phone only a non-empty text; format and list the value's
// text form (a list's unanswered "..." draws nothing); date
// "yyyy년 M월 d일" (nothing for a value that is not a date); other kinds the
// text form, "" for none.
std::optional<QString> drawnText(const MovableBoxData& item);
// "V" for true, "" for another value, none for null.
std::optional<QString> checkMarkText(const tixo::Json& value);

// The pixels a signature of D x E points is rasterised at: at least 320
// wide, proportions kept, whole numbers; none (the export's "Invalid image
// dimensions.") when a side is below 1.
std::optional<QSize> signaturePixels(double width, double height);
// The SVG text rasterised at that size on a transparent ground; a null image
// when it is not SVG.
QImage signatureImage(const QString& svg, QSize pixels);

// --- names ---

// "[" + author + "]" + title for a box with items, the title alone for one
// without; in composed Unicode form, reduced to a safe file name (no
// folders, no device names, never empty).
QString exportBaseName(const QString& authorName, const QString& title, bool hasItems);

// The installed NanumGothic TrueType file; empty when none is found (the
// font is then asked of fontconfig by name).
QString answerFontPath();

}  // namespace tixo::box::box_answer_pdf
