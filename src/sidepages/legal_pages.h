#pragma once
// The terms of service (TermsOfServicePage) and the privacy policy
// (TermsOfServicePage2). Each fetches its page of the web site when it
// opens (legal_content.h says what it shows), with a busy indicator until
// the answer is read, and shows the markup in a SafeHtmlView: grey
// (505050) regular text of size 8, 16 from every edge, scrolling
// vertically. Nothing is kept: every opening fetches again, and closing
// the page while the fetch runs drops the answer. The top bar's close
// button closes the page.

#include "sidepages/legal_content.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace tixo::widgets {
class SafeHtmlView;
}

namespace tixo::sidepages {

class LegalTextPage : public QWidget {
  Q_OBJECT
 public:
  LegalTextPage(LegalPage page, QWidget* parent);

  LegalPage page() const { return page_; }
  bool loading() const { return loading_; }
  // The markup shown (once loaded).
  const QString& content() const { return content_; }
  tixo::widgets::SafeHtmlView* view() const { return view_; }

  static constexpr QRgb kTextColor = 0xFF505050u;
  static constexpr int kTextSize = 8;
  static constexpr int kMargin = 16;

 Q_SIGNALS:
  // The fetch ended and the content is shown.
  void loaded();

 private:
  QCoro::Task<> _loadHtmlFromUrl();
  void present(QString content);

  LegalPage page_;
  bool loading_ = true;
  QString content_;
  QStackedLayout* stack_ = nullptr;
  tixo::widgets::SafeHtmlView* view_ = nullptr;
};

class TermsOfServicePage final : public LegalTextPage {
  Q_OBJECT
 public:
  explicit TermsOfServicePage(QWidget* parent = nullptr) : LegalTextPage(LegalPage::terms, parent) {}
};

class TermsOfServicePage2 final : public LegalTextPage {
  Q_OBJECT
 public:
  explicit TermsOfServicePage2(QWidget* parent = nullptr) : LegalTextPage(LegalPage::privacy, parent) {}
};

}  // namespace tixo::sidepages
