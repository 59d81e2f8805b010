// The call screen's layout: the minimised clock chip, the voice layout over
// the blurred window, the video layout with its two views, and the black
// cover while the phone is held to the ear. Every control is made once and
// placed by hand, since the entrance grows and slides them into place.

#include "calls/phone_screen.h"

#include "calls/call_backdrop.h"
#include "calls/call_controls.h"
#include "calls/call_rules.h"
#include "calls/call_video.h"
#include "calls/signaling.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_item_widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tixo::calls {

namespace {

constexpr double kEntranceMs = 500.0;
constexpr int kIcon = 75;
// Together with kTopGap this puts the peer card 78 below the top edge of the voice layout.
constexpr int kTopBar = 48;
constexpr int kTopGap = 30;
constexpr int kChipLeft = 24;
constexpr int kChipTop = 64;
// The window under the voice layout is taken at a quarter of its size:
// blurred that far, the lost detail does not show.
constexpr int kBackdropShrink = 4;

// The clock chip of the minimised form.
class ClockChip : public QWidget {
 public:
  explicit ClockChip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("call_chip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
  }
  // Does nothing when the text is unchanged, as on a rebuild that comes within the same second.
  // Otherwise the chip takes its size from the text in its current font, so the font has to be set
  // before the first text; buildControls does it in that order.
  void setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    // Read out as it is shown.
    setAccessibleName(text_);
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text_) + 2 * 14 + 2, 32 + 2);
    update();
  }
  const QString& text() const { return text_; }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 1 free at each side and 2 below, so the shadow, drawn 1.5 lower, still falls inside
    // the widget and is not cut off. The body stays 32 high, which the corner radius of 16 turns
    // into round ends.
    const QRectF chip = QRectF(rect()).adjusted(1, 0, -1, -2);
    // Elevation 1: a faint shadow under the chip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(chip.translated(0, 1.5), 16, 16);
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRoundedRect(chip, 16, 16);
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(chip, Qt::AlignCenter, text_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap) {
      // The handler runs from a local copy, so it stays alive even if the tap replaces onTap or
      // removes the chip.
      auto tap = onTap;
      tap();
    }
  }

 private:
  QString text_;
};

QLabel* whiteLabel(QWidget* parent, const char* name, int size, QColor color) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(widgets::lib_veko_ui::vekoFont(size));
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  // The captions lie over the large video view; letting the mouse through keeps a tap on them
  // working as a tap on the view.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

// Places a control of natural size `natural` whose unscaled top-left is
// `at`, scaled by `scale` about `pivot` and moved down by `dy`.
void place(CallControl* control, QPointF at, QPointF pivot, double scale, double dy) {
  control->setScale(scale);
  // The distance from the pivot shrinks with the control: with the pivot at 200, an edge at 50 and
  // a scale of 0.5, the edge lands at 125. Controls that share a pivot therefore grow as one
  // block, and at scale 0 they all meet in that point.
  const QPointF scaled = pivot + (at - pivot) * scale;
  control->move(int(std::lround(scaled.x())), int(std::lround(scaled.y() + dy)));
}

// The left edges of n cells of that width spread evenly over the width.
std::vector<double> evenCells(int n, double cellWidth, double width) {
  // The gap also stands before the first and after the last cell: four cells of 75 in 400 leave
  // gaps of 20 and start at 20, 115, 210 and 305. When the cells do not fit, the gap is 0 and they
  // run on past the right edge.
  const double gap = std::max(0.0, (width - n * cellWidth) / (n + 1));
  std::vector<double> xs;
  for (int i = 0; i < n; ++i) xs.push_back(gap * (i + 1) + cellWidth * i);
  return xs;
}

}  // namespace

// --- made once ---

void PhoneScreen::buildControls() {
  const UserPtr peer = args_.peer;
  peerCard_ = new ProfileItemWidget(peer, ProfileItemWidgetType::group_userprofile, false,
                                    peer ? peer->userImage : QString(), {}, this);
  peerCard_->setObjectName(QStringLiteral("call_peer_card"));
  clockLabel_ = whiteLabel(this, "call_clock", 15, Qt::white);
  progress_ = new CallProgressBar(this);
  progress_->setObjectName(QStringLiteral("call_progress"));

  // Each control is a child of the screen and goes with it, which is why the tap handlers may
  // capture the bare pointer.
  auto control = [this](const char* name, const char* icon, int size, std::function<void()> tap) {
    auto* c = new CallControl(QString::fromLatin1(icon), size, this);
    c->setObjectName(QString::fromLatin1(name));
    c->setOnTap(std::move(tap));
    return c;
  };
  panelVideo_ = control("call_panel_video", "call_video_01", kIcon, [this] { toggleVideoTransmission(); });
  panelMute_ = control("call_panel_mute", "call_mute_01", kIcon, [this] { switchMicState(); });
  // The desktop has no speakerphone: the button is shown and does nothing.
  panelSpeaker_ = control("call_panel_speaker", "call_speaker_01", kIcon, [this] {
    if (!platform::isDesktop()) switchSpeaker();
  });
  panelMinimise_ = control("call_panel_minimise", "call_min_01", kIcon, [this] { toggleMinimized(); });
  // Needs no desktop check like the panel's speaker button, because relayout never shows this one
  // on the desktop.
  rowSpeaker_ = control("call_row_speaker", "call_speaker_01", kIcon, [this] { switchSpeaker(); });
  rowVideo_ = control("call_row_video", "call_video_01", kIcon, [this] { toggleVideoTransmission(); });
  rowMute_ = control("call_row_mute", "call_mute_01", kIcon, [this] { switchMicState(); });
  // Ending the call closes the screen across several waits, so this handler holds a guarded
  // pointer; endCall keeps its own guard for what follows each wait.
  QPointer<PhoneScreen> self(this);
  endButton_ = control("call_end", "call_close", kIcon, [self] {
    if (self) tixo::detach(self->endCall(), QStringLiteral("PhoneScreen end button"));
  });
  cameraSwitch_ = control("call_camera_switch", "call_switch_camera", 48, [this] { switchCamera(); });

  largeView_ = new CallVideoView(this);
  largeView_->setObjectName(QStringLiteral("call_large_view"));
  largeView_->setOnTap([this] { toggleControls(); });
  smallView_ = new CallVideoView(this);
  smallView_->setObjectName(QStringLiteral("call_small_view"));
  smallView_->setMirrored(true);
  smallView_->setOnTap([this] { switchViews(); });
  nameCaption_ = whiteLabel(this, "call_name_caption", 14, videoCaptionColor());
  clockCaption_ = whiteLabel(this, "call_clock_caption", 12, videoCaptionColor());

  auto* chip = new ClockChip(this);
  QFont chipFont = widgets::lib_veko_ui::vekoFont(13, QFont::Black);
  chip->setFont(chipFont);
  // The tap only restores the full screen; the check keeps it from minimising one that is not
  // minimised.
  chip->onTap = [this] {
    if (isMinimized_) toggleMinimized();
  };
  chip_ = chip;
  // Both fields point to the same widget, since the chip draws its own text.
  chipLabel_ = chip;

  proximityCover_ = new QWidget(this);
  proximityCover_->setObjectName(QStringLiteral("call_proximity_cover"));
  // A plain child widget paints no background by itself; without this the black palette colour
  // would not show.
  proximityCover_->setAutoFillBackground(true);
  QPalette black = proximityCover_->palette();
  black.setColor(QPalette::Window, Qt::black);
  proximityCover_->setPalette(black);
  proximityCover_->hide();
}

// --- state to controls ---

void PhoneScreen::rebuild() {
  // The peer card is the first control buildControls makes, so while it is null there is nothing
  // to bring up to date.
  if (!peerCard_) return;
  // Before the signaling object exists, and after it is gone, each switch reads as off and the
  // colour rule is told that there is nothing to switch.
  const bool hasSignaling = !signaling_.isNull();
  const bool micOn = hasSignaling && signaling_->isMicOn();
  const bool videoOn = hasSignaling && signaling_->isVideoOn();
  const bool speakerOn = hasSignaling && signaling_->isSpeakerOn();
  const QString clock = intToTimeLeft(elapsedSeconds_);

  // These casts are unchecked: they hold only because buildControls makes exactly these types. A
  // change of a control's class there has to be followed here.
  static_cast<ClockChip*>(chip_)->setText(clock);
  static_cast<QLabel*>(clockLabel_)->setText(clock);
  static_cast<QLabel*>(clockCaption_)->setText(clock);
  static_cast<QLabel*>(nameCaption_)->setText(getUserNameFromInfomation(args_.peer));

  panelVideo_->setIconColor(switchIconColor(hasSignaling, videoOn));
  panelVideo_->setLabel(foundation::veko_localization::getLocalizedLabel(QStringLiteral("video_call")),
                        callLabelColor(inCall_));
  panelMute_->setIconColor(switchIconColor(hasSignaling, micOn));
  panelMute_->setLabel(getLocalizedLabel(QStringLiteral("음소거")), callLabelColor(inCall_));
  panelSpeaker_->setIconColor(switchIconColor(hasSignaling, speakerOn));
  panelSpeaker_->setLabel(getLocalizedLabel(QStringLiteral("스피커")), plainLabelColor());
  panelMinimise_->setIconColor(minimiseIconColor(inCall_));
  panelMinimise_->setLabel(getLocalizedLabel(QStringLiteral("화면 내림")), plainLabelColor());
  rowSpeaker_->setIconColor(switchIconColor(hasSignaling, speakerOn));
  rowVideo_->setIconColor(switchIconColor(hasSignaling, videoOn));
  rowMute_->setIconColor(switchIconColor(hasSignaling, micOn));
  // Not an on/off switch: white as soon as there is a signaling object, otherwise the same colour
  // as the other switches without one.
  cameraSwitch_->setIconColor(hasSignaling ? QColor(Qt::white) : switchIconColor(false, false));

  // Swapping exchanges the renderers, not the widgets: the views keep their places and tap
  // handlers, and only the pictures change over.
  largeView_->setRenderer(viewsSwapped_ ? localRenderer_ : remoteRenderer_);
  smallView_->setRenderer(viewsSwapped_ ? remoteRenderer_ : localRenderer_);
  // Comes after the texts, since the chip may have changed its size with the clock.
  relayout();
  update();
}

// Sets visibility first and geometry second. The order matters: layoutVoice and layoutVideo ask
// isVisible() to decide which controls take up room. The controls must have been made already.
void PhoneScreen::relayout() {
  const Form shown = form();
  const double a = entrance_;
  const bool voice = shown == Form::voice;
  const bool video = shown == Form::video;
  const bool desktop = platform::isDesktop();

  peerCard_->setVisible(voice);
  // The clock appears with the first full second, so a call that has not started its timer shows
  // no zero clock.
  clockLabel_->setVisible(voice && elapsedSeconds_ >= 1);
  progress_->setVisible(voice && !inCall_);
  for (CallControl* c : {panelVideo_, panelMute_, panelSpeaker_, panelMinimise_}) c->setVisible(voice);
  // The one end button serves both layouts; in a video call it hides with the other controls until
  // a tap on the large view brings them back.
  endButton_->setVisible(voice || (video && !controlsHidden_));
  rowSpeaker_->setVisible(video && !desktop && !controlsHidden_);
  rowVideo_->setVisible(video && !controlsHidden_);
  rowMute_->setVisible(video && !controlsHidden_);
  cameraSwitch_->setVisible(video && !desktop && !controlsHidden_);
  largeView_->setVisible(video);
  smallView_->setVisible(video);
  nameCaption_->setVisible(video && elapsedSeconds_ > 0);
  clockCaption_->setVisible(video && elapsedSeconds_ > 0);
  chip_->setVisible(shown == Form::minimized);
  proximityCover_->setVisible(proximityNear_);

  if (shown == Form::minimized) {
    layoutMinimized();
  } else if (voice) {
    layoutVoice(a);
  } else {
    layoutVideo(a);
  }
  proximityCover_->setGeometry(rect());
  // Has to come last, because layoutVideo raises its own controls. On top, the cover also keeps
  // touches of the ear or cheek off the buttons beneath it.
  proximityCover_->raise();
}

// The chip sits at the layer's own origin; its place in the window comes from fitToWindow, which
// shrinks the layer to the chip.
void PhoneScreen::layoutMinimized() { chip_->move(0, 0); }

void PhoneScreen::layoutVoice(double a) {
  const double w = width();
  const double h = height();
  double y = kTopBar + kTopGap;
  const int cardHeight =
      peerCard_->hasHeightForWidth() ? peerCard_->heightForWidth(int(w)) : peerCard_->sizeHint().height();
  peerCard_->setGeometry(0, int(y), int(w), cardHeight);
  y += cardHeight;
  // The clock and the progress bar push the panel down only while they are shown, so the space
  // below is shared out anew when either comes or goes.
  if (clockLabel_->isVisible()) {
    clockLabel_->setGeometry(0, int(y) + 6, int(w), 24);
    y += 30;
  }
  if (progress_->isVisible()) {
    progress_->move(int((w - progress_->width()) / 2), int(y) + 12);
    y += 26;
  }

  // The panel (two rows of labelled cells), a gap, and the end row, centred
  // in what is left.
  const QSize cell = panelVideo_->naturalSize();
  const double rowGap = 0.01 * h;
  const double panelHeight = 2.0 * cell.height() + rowGap;
  const double endGap = 0.04 * h;
  const double block = panelHeight + endGap + kIcon;
  // With h = 800, y = 200 and cells 100 high, the block is 208 + 32 + 75 = 315 and starts at
  // 342.5. In a window too low for it, the block starts right at y and may run past the bottom
  // edge.
  const double top = y + std::max(0.0, (h - y - block) / 2);

  const QPointF panelPivot(w / 2, top + panelHeight / 2);
  const std::vector<double> xs = evenCells(2, cell.width(), w);
  // The panel rises from 500 below while it grows: at a = 0.5 it is half size and 250 too low.
  const double panelDy = (1 - a) * 500;
  place(panelVideo_, {xs[0], top}, panelPivot, a, panelDy);
  place(panelMute_, {xs[1], top}, panelPivot, a, panelDy);
  place(panelSpeaker_, {xs[0], top + cell.height() + rowGap}, panelPivot, a, panelDy);
  place(panelMinimise_, {xs[1], top + cell.height() + rowGap}, panelPivot, a, panelDy);

  const double rowTop = top + panelHeight + endGap;
  const QPointF rowPivot(w / 2, rowTop + kIcon / 2.0);
  // The end button travels much farther than the panel, 2048 against 500, so it starts well below
  // it and catches up as a nears 1.
  place(endButton_, {(w - kIcon) / 2, rowTop}, rowPivot, a, (1 - a) * 2048);
}

void PhoneScreen::layoutVideo(double a) {
  const QSizeF screen(size());
  const double w = screen.width();
  const double h = screen.height();
  largeView_->setGeometry(rect());
  smallView_->setGeometry(smallViewRect(screen).toRect());
  smallView_->raise();

  const int captionTop = int(0.05 * h);
  nameCaption_->setGeometry(0, captionTop, int(w), 20);
  clockCaption_->setGeometry(0, captionTop + 20, int(w), 18);

  // The end row: 45 from the bottom, at three quarters of its size.
  QList<CallControl*> row;
  // Without the speaker button, as on the desktop, the row is spread as three cells instead of
  // four.
  if (rowSpeaker_->isVisible()) row << rowSpeaker_;
  row << rowVideo_ << rowMute_ << endButton_;
  const double scale = 0.75 * a;
  const double rowTop = h - 45 - kIcon * 0.75;
  const QPointF pivot(w / 2, rowTop + kIcon / 2.0);
  const double unscaledTop = pivot.y() - kIcon / 2.0;
  // Spread evenly at full size, then drawn about the centre at the scale.
  const std::vector<double> xs = evenCells(int(row.size()), kIcon, w / 0.75);
  // Centres the wider row on the screen before it is scaled. For w = 300 and four buttons the row
  // is 400 wide and the offset -50; the first button, at -30, is drawn at 15 once a is 1, and
  // equal gaps of 15 remain between the shrunk buttons.
  const double offset = (w - w / 0.75) / 2;
  for (int i = 0; i < row.size(); ++i) {
    place(row[i], {offset + xs[size_t(i)], unscaledTop}, pivot, scale, (1 - a) * 2048);
    // The views were made after these buttons and so lie above them; unless raised, the row would
    // vanish behind the large view, which fills the screen.
    row[i]->raise();
  }

  const bool landscape = isLandscape(screen);
  const int boxTop = landscape ? 16 : 50;
  cameraSwitch_->setScale(1.0);
  // Centres the 48 icon in a box of 100 at the right edge: its left is w - 74, its top 76 upright
  // and 42 in landscape.
  cameraSwitch_->move(int(w - 100 + (100 - 48) / 2), boxTop + (100 - 48) / 2);
  cameraSwitch_->raise();
  nameCaption_->raise();
  clockCaption_->raise();
}

// --- the window under the layer ---

void PhoneScreen::refreshBackdrop() {
  // Only the voice layout draws the window beneath, so no other form pays for taking it.
  if (form() != Form::voice) return;
  const qint64 now = tixo::clock::monotonicMs();
  // Taken again at most once a second (the window under a call rarely
  // changes, and taking it costs a drawing of the whole window).
  if (!backdrop_.isNull() && backdropAtMs_ >= 0 && now - backdropAtMs_ < 1000) return;
  backdropAtMs_ = now;
  backdrop_ = windowBelow(this, kBackdropShrink);
}

void PhoneScreen::paintEvent(QPaintEvent*) {
  const Form shown = form();
  if (shown == Form::minimized) return;
  QPainter p(this);
  const double a = entrance_;
  if (shown == Form::voice) {
    refreshBackdrop();
    if (!backdrop_.isNull() && a > 0.0) {
      // The radius is divided by the same factor as the picture, so 7.5 on the small image looks
      // like 30 at full size. It grows with the entrance, from sharp to soft.
      const QImage soft = blurred(backdrop_, 30.0 * a / kBackdropShrink);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRectF(rect()), soft);
    }
  }
  p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * std::clamp(a, 0.0, 1.0)))));
}

void PhoneScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Marks the picture as out of date, so the next paint takes a new one without waiting out the
  // second; the old one has the old proportions.
  backdropAtMs_ = -1;
  relayout();
}

void PhoneScreen::entranceTick() {
  // Progress is read from the clock, not counted in ticks, so late ticks skip ahead and the
  // entrance still takes 500 ms. entranceStartMs_ has to be set before the timer starts.
  const double t = double(tixo::clock::monotonicMs() - entranceStartMs_) / kEntranceMs;
  entrance_ = easeInOutExpo(t);
  if (t >= 1.0) {
    // The last tick usually comes a little late, at t = 1.02 for instance; the exact value leaves
    // the controls at full size with no offset.
    entrance_ = 1.0;
    entranceTimer_.stop();
  }
  if (!closed_) rebuild();
}

void PhoneScreen::fitToWindow() {
  // The pointer clears itself when the window is destroyed; then there is nothing left to fit to.
  if (!window_) return;
  if (isMinimized_) {
    // Only the chip is drawn: the rest of the window stays usable.
    const QSize chip = chip_ ? chip_->size() : QSize(80, 34);
    setGeometry(QRect(QPoint(kChipLeft, kChipTop), chip));
  } else {
    setGeometry(window_->rect());
  }
  // Widgets added to the window since the last call would otherwise lie above the call screen.
  raise();
}

}  // namespace tixo::calls
