/*
 * Shows one post through a stack of three pages: index 0 while reading, 1 for the post and 2 for
 * the failure words with the retry button. The constructor builds all three and starts reload,
 * which runs load; load fills page_ or sets failed_, and present then picks the page and rebuilds
 * the attachment buttons. A button leads to openAttachment, which downloads the file and hands it
 * on by kind. Both coroutines hold a QPointer to the view and test it after waiting, since the
 * view may be closed meanwhile.
 */
#include "announcements/announcement_detail_view.h"

#include "announcements/board_fetch.h"
#include "announcements/board_list_model.h"
#include "api/download_cached.h"
#include "api/download_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "platform/file_manager.h"
#include "platform/system_launcher.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_page.h"
#include "widgets/pdf_viewer_routes.h"
#include "widgets/safe_html_view.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

namespace tixo::announcements {

namespace {

constexpr QRgb kTitleColor = 0xFF202124u;
constexpr QRgb kMetaColor = 0xFF8A8F98u;
constexpr QRgb kLineColor = 0xFFEDEFF2u;
constexpr QRgb kFileFill = 0xFFF6F7F9u;
constexpr int kMargin = 16;

void paintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Qt::white);
  widget->setPalette(palette);
}

// The text after the last dot of the path's last segment. A dot in a folder's name does not count,
// and a leading dot starts no extension: "/a.b/plan.tar.gz" gives "gz", while "/a.b/plan" and
// "/.plan" give an empty string.
QString extensionOfPath(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.mid(dot + 1) : QString();
}

// Either sign is enough: content that starts with the PDF marker counts whatever the file is
// called, and so does a "pdf" extension in upper or lower case.
bool isPdf(const api::dio_helper::DownloadResponse& response, const QString& name) {
  return response.data.startsWith("%PDF-") ||
         extensionOfPath(name).compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString attachmentSaveName(const Attachment& attachment) {
  QString name = api::dio_helper::safeBaseName(attachment.name);
  if (extensionOfPath(name).isEmpty()) {
    // The link's path leaves out the query, so "Plan" with a link ending in "/plan.pdf?no=3"
    // becomes "Plan.pdf". The joined name goes through safeBaseName again because the extension
    // comes from the link.
    const QString ext = extensionOfPath(QUrl(attachment.link).path(QUrl::FullyDecoded));
    if (!ext.isEmpty()) name = api::dio_helper::safeBaseName(name + QLatin1Char('.') + ext);
  }
  return name;
}

QWidget* AnnouncementDetailView::fromArgs(const tixo::routes::AnnouncementDetailArgs& args) {
  return new AnnouncementDetailView(args.row, args.selectors, args.boardLabel, args.showWriter);
}

// The stack's pages are added in the order that showsNoInfo, load and present rely on: waiting,
// post, failure. The read starts last, when the widgets it changes exist.
AnnouncementDetailView::AnnouncementDetailView(BoardRow row, DetailSelectors selectors, QString boardLabel,
                                               bool showWriter, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), selectors_(std::move(selectors)), showWriter_(showWriter) {
  setObjectName(QString::fromLatin1(tixo::routes::AnnouncementDetailArgs::kScreen));
  paintWhite(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(removedAppbar(this));
  column->addWidget(new VekoNavigationBar(VekoAppBarType::exit, boardLabel, {}, this));

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  stack_->addWidget(whileProcessing(true, body));

  auto* scroll = new QScrollArea(body);
  scroll->setObjectName(QStringLiteral("announcement_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  paintWhite(content);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(kMargin, 8, kMargin, kMargin);
  contentColumn->setSpacing(6);
  title_ = new QLabel(content);
  title_->setObjectName(QStringLiteral("announcement_title"));
  title_->setWordWrap(true);
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(widgets::lib_veko_ui::vekoFont(18, QFont::Bold));
  title_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kTitleColor).name()));
  contentColumn->addWidget(title_);
  meta_ = new QLabel(content);
  meta_->setObjectName(QStringLiteral("announcement_meta"));
  meta_->setTextFormat(Qt::PlainText);
  meta_->setFont(widgets::lib_veko_ui::vekoFont(12));
  meta_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMetaColor).name()));
  contentColumn->addWidget(meta_);
  auto* line = new QFrame(content);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgba(kLineColor).name()));
  contentColumn->addSpacing(6);
  contentColumn->addWidget(line);
  contentColumn->addSpacing(6);
  body_ = new tixo::widgets::SafeHtmlView(content);
  body_->setObjectName(QStringLiteral("announcement_body"));
  body_->setBaseTextStyle(QColor::fromRgba(kTitleColor), widgets::lib_veko_ui::vekoFont(14));
  body_->setGrowsWithContent(true);
  contentColumn->addWidget(body_);

  attachmentsBox_ = new QWidget(content);
  attachmentsBox_->setObjectName(QStringLiteral("announcement_attachments"));
  attachmentsColumn_ = new QVBoxLayout(attachmentsBox_);
  attachmentsColumn_->setContentsMargins(0, 10, 0, 0);
  attachmentsColumn_->setSpacing(6);
  auto* heading = new QLabel(QStringLiteral("첨부파일"), attachmentsBox_);
  heading->setFont(widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
  attachmentsColumn_->addWidget(heading);
  // Stays hidden until present finds attachments. The heading is not among attachmentButtons_, so
  // it survives the rebuilding of the buttons.
  attachmentsBox_->hide();
  contentColumn->addWidget(attachmentsBox_);
  contentColumn->addStretch(1);
  scroll->setWidget(content);
  stack_->addWidget(scroll);

  auto* failed = new QWidget(body);
  failed->setObjectName(QStringLiteral("announcement_no_info"));
  auto* failedColumn = new QVBoxLayout(failed);
  failedColumn->addStretch(1);
  auto* words = new QLabel(getLocalizedLabel(QStringLiteral("no_info_message")), failed);
  words->setAlignment(Qt::AlignCenter);
  words->setFont(widgets::lib_veko_ui::vekoFont(14));
  words->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(kMetaColor).name()));
  failedColumn->addWidget(words);
  retry_ = new QPushButton(getLocalizedLabel(QStringLiteral("retry")), failed);
  retry_->setObjectName(QStringLiteral("announcement_retry"));
  retry_->setCursor(Qt::PointingHandCursor);
  failedColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  failedColumn->addStretch(2);
  stack_->addWidget(failed);
  column->addWidget(body, 1);
  connect(retry_, &QPushButton::clicked, this, &AnnouncementDetailView::reload);

  // The body gets the post's address before the first read, so it is in place when present sets
  // the HTML. A row without a link skips this, and its read ends on the failure page without
  // fetching.
  if (!row_.link.isEmpty()) body_->setSitePictures(QUrl(row_.link));
  reload();
}

bool AnnouncementDetailView::showsNoInfo() const { return stack_->currentIndex() == 2; }

void AnnouncementDetailView::reload() {
  // A call during a read is dropped, so two reads cannot overwrite each other's page_.
  if (loading_) return;
  tixo::detach(load(), QStringLiteral("school post read"));
}

QCoro::Task<> AnnouncementDetailView::load() {
  QPointer<AnnouncementDetailView> self(this);
  loading_ = true;
  failed_ = false;
  stack_->setCurrentIndex(0);
  std::optional<DetailPage> page;
  if (!row_.link.isEmpty()) {
    auto loading = loadDetail(QUrl(row_.link), selectors_);
    page = co_await loading;
    // The view may have been deleted during the wait, so no member may be touched before this
    // test.
    if (!self) co_return;
  }
  // Cleared before the signal, so that a handler of loaded() can call reload at once.
  loading_ = false;
  if (page) {
    page_ = *std::move(page);
  } else {
    failed_ = true;
  }
  present();
  Q_EMIT loaded();
}

void AnnouncementDetailView::present() {
  if (failed_) {
    stack_->setCurrentIndex(2);
    return;
  }
  // The row's values stand in for whatever the page leaves empty: a page with a title but no date
  // shows its own title with the row's date. row_ itself stays unchanged for later reads.
  BoardRow shown = row_;
  if (!page_.title.isEmpty()) shown.title = page_.title;
  if (!page_.date.isEmpty()) shown.date = page_.date;
  if (!page_.writer.isEmpty()) shown.writer = page_.writer;
  title_->setText(shown.title);
  meta_->setText(BoardRowDelegate::metaLine(shown, showWriter_));
  body_->setSafeHtml(page_.bodyHtml);

  // present runs after each finished read, so the buttons of the former page go first. The list is
  // cleared at once because deleteLater destroys them only when control is back in the event loop.
  for (QPushButton* button : std::as_const(attachmentButtons_)) button->deleteLater();
  attachmentButtons_.clear();
  for (qsizetype i = 0; i < page_.attachments.size(); ++i) {
    auto* button = new QPushButton(page_.attachments.at(i).name, attachmentsBox_);
    button->setObjectName(QStringLiteral("attachment_%1").arg(i));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(
        VekoIcons::tinted(QStringLiteral("announce_attach"), QColor::fromRgba(kMetaColor), QSize(18, 18))));
    button->setFont(widgets::lib_veko_ui::vekoFont(13));
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border: none;"
                                         " border-radius: 8px; background: %1; color: %2; }")
                              .arg(QColor::fromRgba(kFileFill).name(), QColor::fromRgba(kTitleColor).name()));
    // The button keeps an index into page_.attachments, which stays right because present rebuilds
    // the buttons whenever load replaces page_.
    connect(button, &QPushButton::clicked, this,
            [this, i] { tixo::detach(openAttachment(int(i)), QStringLiteral("school post attachment")); });
    attachmentsColumn_->addWidget(button);
    attachmentButtons_ << button;
  }
  attachmentsBox_->setVisible(!page_.attachments.isEmpty());
  stack_->setCurrentIndex(1);
}

QCoro::Task<> AnnouncementDetailView::openAttachment(int index) {
  // opening_ lets one download run at a time, so a second tap during it does nothing. It is
  // cleared once the download ends, before the file is handed on.
  if (index < 0 || index >= page_.attachments.size() || opening_) co_return;
  QPointer<AnnouncementDetailView> self(this);
  // Copied, because a reload during the download can replace page_.
  const Attachment attachment = page_.attachments.at(index);
  const QString name = attachmentSaveName(attachment);
  opening_ = true;
  api::dio_helper::DownloadResponse response;
  try {
    auto downloading = api::dio_helper::downloadAndSaveFile_with_Caching(attachment.link, name);
    response = co_await downloading;
  } catch (const std::exception& e) {
    tixoDebugDIO(QStringLiteral("school post attachment not fetched: ") + QString::fromUtf8(e.what()));
    // A failed download is logged even when the view is gone, but resetting the flag needs the
    // view, and the toast is shown only while it exists.
    if (self) {
      opening_ = false;
      widgets::lib_veko_ui::toastInfo(QStringLiteral("내려받기 실패!"));
    }
    co_return;
  }
  if (!self) co_return;
  opening_ = false;
  const QString path = response.requestPath;
  // This test comes before the PDF test, so a file of an executable kind whose content starts with
  // "%PDF-" is still shown in its folder and not opened.
  if (tixo::platform::isExecutableKind(path)) {
    tixoDebugDIO(QStringLiteral("not launched (executable kind), shown in its folder: ") + path);
    auto revealing = tixo::platform::fileManager().revealInFolder(path);
    co_await revealing;
  } else if (isPdf(response, path)) {
    tixo::shell::navigator().push(pdfViewerArgs(response, name));
  } else {
    auto opening = tixo::platform::systemLauncher().openFile(path);
    co_await opening;
  }
  // Two of the branches wait again, so the view is tested once more before the signal.
  if (self) Q_EMIT attachmentHandled(path);
}

}  // namespace tixo::announcements
