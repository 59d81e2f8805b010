/*
 * Works out the text size, room and alignment of an item's answer, and from these the position of
 * its lines. A caller takes an AnswerText from answerText first, measures its own lines, and then
 * passes the block's height to blockTop and each line's width to lineLeft. Nothing here measures
 * or draws text.
 */
#include "box/model/box_answer_layout.h"

#include <algorithm>

namespace tixo::box::model::box_answer_layout {

Qt::Alignment alignmentOf(const QString& align) {
  static const struct {
    const char* word;
    Qt::Alignment alignment;
  } kWords[] = {
      {"CENTER", Qt::AlignHCenter | Qt::AlignVCenter},
      {"CENTER_LEFT", Qt::AlignLeft | Qt::AlignVCenter},
      {"CENTER_RIGHT", Qt::AlignRight | Qt::AlignVCenter},
      {"TOP_CENTER", Qt::AlignHCenter | Qt::AlignTop},
      {"TOP_LEFT", Qt::AlignLeft | Qt::AlignTop},
      {"TOP_RIGHT", Qt::AlignRight | Qt::AlignTop},
      {"BOTTOM_CENTER", Qt::AlignHCenter | Qt::AlignBottom},
      {"BOTTOM_LEFT", Qt::AlignLeft | Qt::AlignBottom},
      {"BOTTOM_RIGHT", Qt::AlignRight | Qt::AlignBottom},
  };
  for (const auto& w : kWords)
    if (align == QLatin1String(w.word)) return w.alignment;
  return Qt::AlignCenter;
}

double fontSize(double fontScale, double scale) { return fontScale * kTextFactor * scale; }

bool wraps(const MovableBoxData& item) {
  if (item.type == QLatin1String("format")) return true;
  return item.type == QLatin1String("text") && item.height >= kMultiLineHeight;
}

AnswerText answerText(const MovableBoxData& item, double scale) {
  AnswerText out;
  out.fontSize = fontSize(item.fontScale, scale);
  // An item narrower than both insets gets a room of width 0, not a negative one.
  const double w = std::max(0.0, item.width - 2 * kInset);
  const double h = std::max(0.0, item.height - 2 * kInset);
  // Insets apply before scaling: px 100 and width 50 at scale 0.5 give a left of 50.5 and a width
  // of 24.
  out.room = QRectF((item.px + kInset) * scale, (item.py + kInset) * scale, w * scale, h * scale);
  out.alignment = alignmentOf(item.align);
  out.wraps = wraps(item);
  return out;
}

double blockTop(const AnswerText& text, double blockHeight) {
  const QRectF& r = text.room;
  // The overflow test comes first, so it wins over bottom and centre alignment. In a room from 10
  // to 50, a block 30 high starts at 20 when bottom-aligned and at 15 when centred.
  if (blockHeight >= r.height() || (text.alignment & Qt::AlignTop)) return r.top();
  if (text.alignment & Qt::AlignBottom) return r.bottom() - blockHeight;
  return r.top() + (r.height() - blockHeight) / 2;
}

double lineLeft(const AnswerText& text, double lineWidth) {
  const QRectF& r = text.room;
  if (lineWidth >= r.width() || (text.alignment & Qt::AlignLeft)) return r.left();
  if (text.alignment & Qt::AlignRight) return r.right() - lineWidth;
  return r.left() + (r.width() - lineWidth) / 2;
}

}  // namespace tixo::box::model::box_answer_layout
