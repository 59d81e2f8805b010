#pragma once
// The identity-check button and the screens it opens: the consents dialog
// and the gateway's certification page.
//
// KycButton draws its flow (kyc_gateway_flow.h): the pill button while idle,
// nothing while busy, and the completion view ("인증 완료!") once verified.
// Hosts that drop the button after its answer must do so with deleteLater():
// the answer callback runs inside the flow.

#include "accounts/kyc_gateway_flow.h"
#include "widgets/account_routes.h"

#include <QDialog>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class CustomButton;

namespace tixo::platform {
class WebView;
}

namespace tixo::accounts {

class KycButton : public QWidget {
  Q_OBJECT
 public:
  KycButton(bool isGuardian, QString buttonTitle, std::function<void(const Json&)> onResult,
            QWidget* parent = nullptr);
  ~KycButton() override;

  KycFlow& flow() { return *flow_; }
  // Hosts change the label after a result; the flow keeps its state.
  void setButtonTitle(const QString& title);
  QString buttonTitle() const { return title_; }
  // What is shown: the button, nothing (busy) or the completion view.
  bool showsButton() const;
  bool showsCompletion() const;
  CustomButton* button() const { return button_; }

  // The button's size.
  static constexpr int kWidth = 256;
  static constexpr int kHeight = 48;

 private:
  void refresh();

  KycFlow* flow_;
  QString title_;
  CustomButton* button_ = nullptr;
  QWidget* completion_ = nullptr;
};

// The consents dialog ("기본 이용 동의"): two required and three optional
// consents, the required ones with a "보기" for their terms; "동의하고 진행"
// only while both required ones are ticked.
class KycConsentsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit KycConsentsDialog(const KycConsents& current, QWidget* parent = nullptr);

  // The dialog's own copies.
  KycConsents consents() const;
  QCheckBox* box(int index) const { return boxes_[index]; }  // service, privacy, location, marketing, push
  QPushButton* proceedButton() const { return proceed_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The "보기" of a required consent (0 the terms of service, 1 the privacy
  // policy): the page over this dialog, in a dialog of its own ("consent_terms",
  // deleted once closed) that the page's top bar closes.
  QDialog* showTerms(int index);

  static constexpr int kTermsMargin = 16;
  static constexpr int kTermsMinWidth = 360;
  static constexpr int kTermsMinHeight = 480;

 private:
  void refresh();
  QCheckBox* boxes_[5] = {};
  QPushButton* proceed_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The default consents question: the dialog, awaited without blocking.
QCoro::Task<std::optional<KycConsents>> askConsentsWithDialog(QWidget* context, KycConsents current);

// The certification page: the gateway's page in the in-app web view, with the
// loading text until it is ready. Arguments: the result slot, "request" (the
// certification request's JSON text) and "merchantCode". It hands the first
// gateway result it sees to the slot; closed without one, it settles the
// slot with nothing.
class KycCertificationPage : public QWidget {
  Q_OBJECT
 public:
  explicit KycCertificationPage(const tixo::routes::CertificationArgs& args, QWidget* parent = nullptr);
  ~KycCertificationPage() override;

  platform::WebView* webView() const { return view_.get(); }
  bool showsLoadingText() const;

 private:
  void onNavigation(const QUrl& url);

  quint64 slot_ = 0;
  std::unique_ptr<platform::WebView> view_;
  QLabel* loading_ = nullptr;
  bool delivered_ = false;
};

}  // namespace tixo::accounts
