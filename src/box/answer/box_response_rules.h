#pragma once
// The rules of the fill-in screen (LayoutBoxResponseView) as pure
// functions: laying a stored answer on a box's item maps, the answer entries
// a save stores, the required-item check with its message, the change check
// and the restore of a cancelled edit, the page fit and the page capture
// behind a sketch, the sketch address and the choice of the shown sketch,
// the page buttons, the merge of a saved sketch page into an answer's
// sketch list, and what the menu bar shows. The screen's state applies them;
// tests call them directly.
//
// Answer entries: one map per item, items in ascending index order over all
// pages, {"pageindex", "index", "parentindex", "name", "value"} in this key
// order; the value exactly as the item holds it (null when never filled).

#include "box/model/movable_box_model.h"
#include "foundation/json.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::box::box_response {

// --- answers ---

// Whether the entry belongs to the item map: its "pageindex", "index" and
// "parentindex" equal the map's, compared as numbers (1 and 1.0 match, a
// text holding a number matches that number).
bool entryMatches(const tixo::Json& entry, const tixo::Json& itemMap);
// Each map of contents takes the value of the first entry that belongs to
// it; maps without one keep their value.
void overrideValues(QList<tixo::Json>& contents, const QList<tixo::Json>& entries);

// The items sorted by index (a new list of the same records).
QList<MovableBoxDataPtr> sortedByIndex(const QList<MovableBoxDataPtr>& items);
// The entries of the items, in the order given.
QList<tixo::Json> responseEntries(const QList<MovableBoxDataPtr>& sortedItems);
tixo::Json responseEntry(const MovableBoxData& item);

// --- the required-item check ---

// The name the missing-items message shows: the name on page 1 (or below),
// "p" + page + ":" + name on later pages.
QString scopeName(const MovableBoxData& item);
// "" for none; up to three joined by ", "; more: the first three, " 외 ",
// the number of the others and "개".
QString formatUnrecordedItems(const QStringList& names);

struct RequiredCheck {
  bool complete = true;
  QStringList unrecorded;  // the scope name of the first item that failed
};
// Walks the sorted items and stops at the first that fails. A required
// top-level item fails without an answer (null, the empty text, or the
// unanswered list's "...") unless it is an approval or radio item. Any
// child of a required radio group is judged by the group: it fails, under
// the group's scope name, unless the group has no options or one holds
// true. A required child of another required parent fails only on null,
// never under an approval item and never as a signature.
RequiredCheck checkRequiredItems(const QList<MovableBoxDataPtr>& sortedItems);
// "입력되지 않은 필수입력 항목이 " n " 개 있습니다?\n\n 필수: " names.
QString missingItemsMessage(const QStringList& unrecorded);

// --- cancelling an edit ---

// Whether the entries of the items (sorted) differ, as JSON text, from the
// stored entries.
bool isModified(const QList<MovableBoxDataPtr>& items, const QList<tixo::Json>& stored);
// Each item, in index order, takes the value of the first stored entry of
// its index, page and parent index; the others keep theirs.
void restoreValues(const QList<MovableBoxDataPtr>& items, const QList<tixo::Json>& stored);

// --- the page ---

// The fit of a page (its size in points) into the page area: where its
// top-left corner lies, its shown size, the scale (shown width / 1280) and
// the two ratios. When a ratio is not a number the shown size and offset of
// `previous` stay.
struct PageFit {
  QPointF offset;
  double width = 0;
  double height = 0;
  double scale = 1;
  double viewRatio = 1;
  double pageRatio = 1;
};
PageFit fitPage(QSizeF area, QSizeF page, const PageFit& previous = {});

// The page capture behind a sketch: the picture is 2048 pixels wide and as
// high as the page's proportions give; the page area is rendered at `ratio`
// (2048 over the shown page width) and the part from `crop` (the page's
// offset times the ratio) of that size is kept.
struct CaptureGeometry {
  QSize size;
  double ratio = 1;
  QPointF crop;
};
inline constexpr int kCaptureWidth = 2048;
// A page at most this many times taller than wide is captured (a long
// scroll of a page is four or five; at 8 the picture is 128 MiB); a PDF
// whose page is taller gives no capture.
inline constexpr int kMaxCaptureAspect = 8;
std::optional<CaptureGeometry> captureGeometry(QSizeF pagePoints, double shownPageWidth, QPointF pageOffset);

// The page area's border, 2 wide: transparent while the page is not the
// keyboard's target (workSpaceOn off) or no page is loaded; dark grey
// 0xFF505050 in preview mode, blue 0xFF1E88E5 otherwise.
inline constexpr int kWorkspaceBorderWidth = 2;
QColor workspaceBorder(bool workSpaceOn, bool pageLoaded, bool preview);

// Where the box's document information stands on the fill-in screen.
// bar: the 44-high information bar above the page area, always in the sub
// window and, off the desktop, on a portrait screen wider than 720 that is
// no iPad. form: off the desktop and outside the sub window, the document
// information between the menu bar and the page row on a portrait screen
// narrower than 720 or on an iPad (shown once a page is loaded).
struct InformationPlacement {
  bool bar = false;
  bool form = false;
  bool operator==(const InformationPlacement&) const = default;
};
inline constexpr int kInformationBarHeight = 44;
InformationPlacement informationPlacement(bool desktop, bool subWindow, bool portrait, double bodyWidth,
                                          bool iPad);

// The page the previous and next buttons show: they wrap around.
int previousPage(int current, int count);
int nextPage(int current, int count);

// --- sketches ---

// The address of a sketch picture: "/getimage" on the API server with
// usercode (the signed-in user), type "box" and code (the file name),
// percent-encoded; empty for an empty file name.
QString sketchAddress(const QString& signedInUser, const QString& fileName);
// The shown sketch of a page: the index kept while it lies inside the list,
// else the first sketch whose page (as text) is the page; -1 for none.
int resolveSketchIndex(const QList<tixo::Json>& sketches, int index, int pageNumber);
// The next sketch of the numbered button: one on, back to 0 past the end.
int nextSketchIndex(int index, qsizetype count);
// A sketch's file name and author ("" when it has none).
QString sketchFileName(const tixo::Json& sketch);
QString sketchUserCode(const tixo::Json& sketch);

// The page image of a saved sketch from the upload reply's first entry:
// {"pageindex", "content_type", "filename", "extension" (upper case),
// "filesize", "imagesize"}; none for an empty reply.
std::optional<tixo::Json> pageImageFromUpload(const std::vector<tixo::Json>& reply, int pageNumber);
// The sketch list with the page image put in the user's entry: replacing
// that entry's image of the same page, appended to it, or a new entry.
QList<tixo::Json> mergeSketchPage(QList<tixo::Json> sketch, const QString& userCode,
                                  const tixo::Json& pageImage);

// --- the menu bar ---

struct MenuState {
  bool editing = false;
  bool submitted = false;   // the answer's status is "DONE"
  bool sharedForm = false;  // the box's type, upper-cased, is "PUBLIC_FORM"
  bool hasItems = false;
  bool sketchMode = false;
};
// The controls of the bar, left to right, by name: "download", "cancel" (or
// "response_complete_line" once submitted), "send", "sketch", "respond" (or
// "save" while editing), "close".
QStringList menuControls(const MenuState& state);

}  // namespace tixo::box::box_response
