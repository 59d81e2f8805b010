#pragma once
// What the box edit view and the form write view share: the screen's
// session (BoxEditSession), the page column (the document information strip,
// the page frame with its item layer, the page navigation strip), the
// receiver panel's slot and its handle, the pointer menu of the page, and
// the menu bar's buttons. The two views fill in their own menu bar,
// receiver panel and side panel.
//
// The screen loads its box once it is first shown; until then it only
// builds. Rebuilds requested by the session and the box holder are drawn
// once per pass of the event loop.

#include "box/editor/box_edit_session.h"
#include "box/editor/view/box_editor_glyphs.h"
#include "box/editor/view/movable_box_screen.h"
#include "box/model/model_box_main.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ADMIN_CENTRAL_PROVIDER;
class BOX_INTERFACE_PROVIDER;
class BoxDocumentInformationForm;
class BoxPageFrame;
class KEY_INTERFACE_PROVIDER;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// A menu bar button: an icon of 18 over its label (12, light, one line
// shrunk to fit); highlighted under the pointer, light grey while it is not
// available, and drawn at 30 % opacity when told so.
class BoxMenuButton : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 60;

  BoxMenuButton(tixo::box::box_editor_glyphs::Glyph glyph, QString label, QWidget* parent = nullptr);

  void setAvailable(bool available);
  bool isAvailable() const { return available_; }
  void setFaded(bool faded);
  bool isFaded() const { return faded_; }
  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  tixo::box::box_editor_glyphs::Glyph glyph_;
  bool available_ = true;
  bool faded_ = false;
  bool hovered_ = false;
};

// A side panel's column: as wide as the panel (width) where the window has
// the room, narrower where it has not, so that an open panel never makes
// the window wider than the screen it is on (the view's right end, with
// its close button, would be cut off).
class SidePanelColumn : public QWidget {
 public:
  SidePanelColumn(int width, QWidget* parent) : QWidget(parent), width_(width) {
    setMaximumWidth(width);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }

 private:
  int width_;
};

class BoxWorkView : public QWidget {
  Q_OBJECT
 public:
  ~BoxWorkView() override;

  BoxEditSession& session() { return *session_; }
  BoxPageFrame* pageFrame() const { return frame_; }
  MovableBoxScreen* pageLayer() const;
  BoxDocumentInformationForm* titleStrip() const { return titleStrip_; }
  QLabel* pageIndicator() const { return pageLabel_; }
  bool isPanelOpen() const { return panelOpen_; }
  // The panel handle's action: shows or hides the receiver panel and
  // forgets the receivers picked so far.
  void togglePanel();
  // The entries the page's pointer menu would offer now.
  QStringList contextMenuLabels() const;
  // Leaves the screen (Close).
  virtual void exitEditEnvironment();
  // Draws the state now (normally once per pass of the event loop).
  void rebuildNow();

 protected:
  BoxWorkView(BoxEditSession::Kind kind, BoxMainPtr box, std::function<void()> onClose,
              KEY_INTERFACE_PROVIDER* keys, MovableBoxScreen::Options layerOptions, QWidget* parent);

  // Subclasses build their parts into these.
  QVBoxLayout* root() const { return root_; }
  QWidget* receiverSlot() const { return receiverSlot_; }
  QHBoxLayout* row() const { return row_; }
  QWidget* pageColumn() const { return pageColumn_; }
  // Called after the common parts are drawn.
  virtual void rebuild();
  virtual void panelToggled() {}
  void scheduleRebuild();
  void showContextMenu(QPoint globalPosition);
  QString titleLabel() const;

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  std::shared_ptr<BoxEditSession> session_;
  BOX_INTERFACE_PROVIDER& holder_;
  ADMIN_CENTRAL_PROVIDER& admin_;
  KEY_INTERFACE_PROVIDER* keys_ = nullptr;
  std::function<void()> onClose_;
  bool panelOpen_ = false;

 private:
  struct ContextEntry {
    QString label;
    std::function<void()> action;
  };
  QList<ContextEntry> contextEntries();
  void placeOverlays();

  std::unique_ptr<KEY_INTERFACE_PROVIDER> ownKeys_;
  QVBoxLayout* root_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QWidget* receiverSlot_ = nullptr;
  QWidget* pageColumn_ = nullptr;
  BoxDocumentInformationForm* titleStrip_ = nullptr;
  BoxPageFrame* frame_ = nullptr;
  QWidget* navStrip_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QWidget* handle_ = nullptr;
  bool started_ = false;
  bool queued_ = false;
};
