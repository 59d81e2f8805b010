#pragma once
// MovableBoxData: one input item on a page of a box document (its rectangle,
// kind, label, settings and, once filled in, its answer), and ColorUtils,
// which converts an item's colour to and from the stored colour text.
//
// Page space: every page is 1280 units wide. A top-level item (parentIndex
// -1) is placed from the page's top-left corner, a child (an option mark of
// a "radio" item, a signature slot of an "approval" item) from its parent's
// top-left corner. Pages are numbered from 1; index is the item's position
// in the box's item list.
//
// Records are shared (MovableBoxDataPtr): the editor's item list holds them
// and every edit replaces an entry by a copy made with copyWith. The list
// fields are Qt containers, shared implicitly and copied on write, so a
// change to one record's list never shows through another record: code that
// edits an item's list writes it to the record in the editor's current list
// entry (by index).

#include "foundation/json.h"
#include "foundation/json_view.h"

#include <QtGui/qrgb.h>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class MovableBoxData;
using MovableBoxDataPtr = std::shared_ptr<MovableBoxData>;

class ColorUtils {
 public:
  // "#" and six upper-case hexadecimal digits of red, green and blue; the
  // alpha is dropped, so a colour written and read back is opaque.
  static QString colorToHex(QRgb color);

  // The colour of a colour text: six digits (with or without a leading "#")
  // give an opaque colour, eight keep their own alpha, fewer give a colour
  // whose alpha is 0 ("#FFF" is 0x00000FFF). Only the first "#" is removed.
  // Throws tixo::RecordError (a format error) when the rest is not
  // hexadecimal.
  static QRgb colorFromString(const QString& text);
  // The same without throwing: none for a text that is not a colour.
  static std::optional<QRgb> tryColorFromString(const QString& text);
};

// The named arguments of copyWith; each left empty keeps the source's
// field.
struct MovableBoxDataChanges {
  std::optional<QString> align{};
  std::optional<bool> bNecessity{};
  std::optional<QRgb> color{};
  std::optional<bool> focus{};
  std::optional<double> fontScale{};
  std::optional<QString> formatCode{};
  std::optional<QList<tixo::Json>> formatItems{};
  std::optional<QStringList> forwardsUserCodes{};
  std::optional<double> height{};
  std::optional<bool> isAlterFlag{};
  std::optional<std::int64_t> limitCount{};
  std::optional<QList<tixo::Json>> listItems{};
  std::optional<QString> name{};
  std::optional<std::int64_t> parentIndex{};
  std::optional<QList<tixo::Json>> radioItems{};
  std::optional<QStringList> targetUserCodes{};
  std::optional<QString> type{};
  // A value whose text form is empty (the empty text) clears the answer
  // to null; leaving it out keeps the old answer.
  std::optional<tixo::Json> value{};
  std::optional<double> width{};
};

class MovableBoxData {
 public:
  // The colour of an item whose map has no "color".
  static constexpr QRgb kDefaultColor = 0xFF6EA9E6;
  // The width of a page in page units.
  static constexpr double kPageWidth = 1280.0;

  using Changes = MovableBoxDataChanges;

  MovableBoxData() = default;

  // Reads one item map. Throws tixo::RecordError when a required key
  // ("px", "py", "width", "height", "pageindex", "index", "targetgroupid",
  // "focus", "isselected", "bnecessity", "isalterflag") is missing, when a
  // key holds a value of another kind than its own, when a list key holds
  // something that is not a JSON list (JSON text is not accepted here), when
  // an entry of "listitems", "radioitems" or "formatitems" is not a map or
  // one of those keys is null, or when "color" is not a colour text.
  static MovableBoxDataPtr fromJson(tixo::JsonView map);
  static MovableBoxDataPtr fromJson(const tixo::Json& map);

  // The item map: 27 keys in their fixed order; the five floating fields as
  // floating numbers, "isselected" always false, "value" as held (null
  // included).
  tixo::Json toJson() const;

  // A new record with the given changes. px, py, pageIndex, index, visible,
  // isSelected, targetGroupId and targetUserId are always copied; the
  // anchors are left empty.
  MovableBoxDataPtr copyWith(const Changes& changes = {}) const;

  // --- fields, in declaration order ---
  std::int64_t pageIndex = 1;
  std::int64_t index = 0;
  std::int64_t parentIndex = -1;
  QRgb color = kDefaultColor;
  // Taken when the item is selected for moving or scaling; never stored,
  // empty after a read or a copy.
  std::optional<QPointF> anchorOffset{};
  std::optional<QSizeF> anchorSize{};
  double px = 0;
  double py = 0;
  double width = 0;
  double height = 0;
  double fontScale = 1.0;
  bool visible = true;
  bool focus = false;
  bool isSelected = false;
  QString name;
  QString type = QStringLiteral("text");
  bool bNecessity = false;
  bool isAlterFlag = false;
  // For "text": at most this many characters when 1 or more; below 1 there
  // is no limit (new items hold 0, a map without the key reads as -1).
  std::int64_t limitCount = 0;
  std::int64_t targetGroupId = 0;
  QString targetUserId = QStringLiteral("0");
  QStringList targetUserCodes;
  QStringList forwardsUserCodes;
  // The answer (null while unanswered); its form depends on the kind.
  tixo::Json value;
  // Entry maps {"name", "value"} of "list", "radio" and "format" items.
  QList<tixo::Json> listItems;
  QList<tixo::Json> radioItems;
  QList<tixo::Json> formatItems;
  QString formatCode;
  QString align = QStringLiteral("CENTER");

  // True when the item's limit applies (limitCount 1 or more).
  bool hasLimit() const { return limitCount >= 1; }
  bool isTopLevel() const { return parentIndex < 0; }
};

namespace tixo::box::model::movable_box_model {

// The fontScale, parentIndex, limitCount and align of a map written by the
// older templates, which lack those keys.
inline constexpr double kDefaultFontScale = 1.0;
// The largest place or size an item may have, in page units (a page is
// 1280 wide): thousands of stacked pages, and still far inside int once
// scaled to pixels.
inline constexpr double kFarthestCoordinate = 1e7;
inline constexpr std::int64_t kNoParent = -1;
inline constexpr std::int64_t kNoLimit = -1;

}  // namespace tixo::box::model::movable_box_model
