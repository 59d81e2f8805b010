#pragma once
// OpenSourceUsagePage, "Open Source License": the libraries the program
// links, each an entry that opens to its licence text, then the closing
// entry that names the PDF libraries and every library left off the list
// (license_rules.h). The texts come from the licence registry, read anew
// at every opening; the busy indicator stays while it is read, and stays
// when it cannot be read (the failure is logged). An entry's text is laid
// out only when it is first opened. The top bar's back button closes the
// page.

#include "sidepages/license_rules.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QStackedLayout;
class QVBoxLayout;

namespace tixo::sidepages {

class LicenseEntryWidget;

class OpenSourceUsagePage : public QWidget {
  Q_OBJECT
 public:
  explicit OpenSourceUsagePage(QWidget* parent = nullptr);

  static inline const QString kTitle = QStringLiteral("Open Source License");
  static constexpr int kTextMargin = 8;
  static constexpr int kEndSpace = 100;

  bool loading() const { return loading_; }
  // The entries' titles in the list's order (the closing one last).
  QStringList entryTitles() const;
  LicenseEntryWidget* entry(int index) const;
  const licenses::LicenseList& list() const { return list_; }

  static bool _isRelevantToPlatform(const QString& lowerCasedName) {
    return licenses::isRelevantToPlatform(lowerCasedName);
  }
  static bool _shouldDisplayLicense(const QString& text) { return licenses::shouldDisplayLicense(text); }

 Q_SIGNALS:
  void loaded();

 private:
  QCoro::Task<> _loadLicenses();
  void fill();

  bool loading_ = true;
  licenses::LicenseList list_;
  QStackedLayout* stack_ = nullptr;
  QVBoxLayout* entries_ = nullptr;
  QList<LicenseEntryWidget*> entryWidgets_;
};

// One entry: the title (bold, black, 14) with a chevron, and, once opened,
// the text 8 from every side.
class LicenseEntryWidget : public QWidget {
  Q_OBJECT
 public:
  LicenseEntryWidget(QString title, QString text, QWidget* parent);

  const QString& title() const { return title_; }
  const QString& text() const { return text_; }
  QAbstractButton* header() const { return header_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  // The text's widget, made at the first opening (null before).
  QWidget* body() const { return body_; }

 private:
  QString title_;
  QString text_;
  QAbstractButton* header_ = nullptr;
  QWidget* body_ = nullptr;
  bool expanded_ = false;
};

}  // namespace tixo::sidepages
