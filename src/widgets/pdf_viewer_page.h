#pragma once
// pdf_viewer: the full-screen page that shows a PDF just downloaded or
// produced: the file's name in a white title bar, the pages in a zoomable
// column, page navigation with a page counter, and a share button that hands
// the file to the system (see pdf_viewer_page_share.h for the safe form).
//
// Window shape decides the bar: in landscape (wider than high) the previous
// and next page arrows flank the counter; in portrait only the counter and
// the share button show. The document is opened once, from the download's
// bytes; an unreadable one shows its error text where the pages would be,
// and the bar stays.
//
// Opened by name: tixo::shell::navigator().push(pdfViewerArgs(response,
// fileName)) (pdf_viewer_routes.h) once installPdfViewerScreens() ran.

#include "api/download_files.h"
#include "foundation/json.h"
#include "widgets/pdf_viewer_page_share.h"
#include "widgets/pdf_viewer_routes.h"

#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class PdfPagesView;
class QPdfDocument;
class QStackedLayout;
class QToolButton;

class pdf_viewer : public QWidget {
  Q_OBJECT
 public:
  // `attachment` holds "infomation": {"filename": the name shown and shared}.
  pdf_viewer(tixo::api::dio_helper::DownloadResponse fileResponse, tixo::Json attachment,
             QWidget* parent = nullptr);
  ~pdf_viewer() override;

  QString fileName() const { return fileName_; }
  bool isLandscape() const { return width() > height(); }
  // "current/count": count 0 while the document loads.
  QString pageCounterText() const;
  // The error text shown in place of the pages, empty when none.
  QString errorText() const;
  bool isLoading() const;

  PdfPagesView* pagesView() const { return pages_; }
  QPdfDocument* document() const { return document_; }
  QToolButton* backButton() const { return back_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QToolButton* shareButton() const { return share_; }
  QLabel* pageCounterLabel() const { return counter_; }

  // The share action, as the share button runs it.
  QCoro::Task<tixo::widgets::pdf_viewer_share::Outcome> shareDocument();
  // What the last share ended with (tests).
  const std::optional<tixo::widgets::pdf_viewer_share::Outcome>& lastShareOutcome() const {
    return lastShare_;
  }

  // Title bar look.
  static constexpr QRgb kActionColor = 0xFF808080u;
  static constexpr int kTitleSize = 16;
  static constexpr int kCounterSize = 14;
  static constexpr int kFadeMs = 1000;  // from the indicator to the pages

 Q_SIGNALS:
  void shareFinished(const tixo::widgets::pdf_viewer_share::Outcome& outcome);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onStatus();
  void showError(const QString& text);
  void updateCounter();
  void updateArrows();
  static QCoro::Task<> runShare(QPointer<pdf_viewer> self);

  tixo::api::dio_helper::DownloadResponse response_;
  QString fileName_;
  QBuffer* buffer_;
  QPdfDocument* document_;
  PdfPagesView* pages_;
  QLabel* error_;
  QWidget* loading_;
  QStackedLayout* body_;
  QToolButton* back_;
  QToolButton* previous_;
  QToolButton* next_;
  QToolButton* share_;
  QLabel* counter_;
  QLabel* title_;
  bool shown_ = false;
  bool failed_ = false;
  std::optional<tixo::widgets::pdf_viewer_share::Outcome> lastShare_;
};

// The attachment information of a caller that only has a title: the title
// followed by ".pdf" as "filename".
tixo::Json pdfAttachmentForTitle(const QString& title);
// Registers "pdf_viewer" with the navigator.
void installPdfViewerScreens();
