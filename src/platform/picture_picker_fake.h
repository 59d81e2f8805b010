#pragma once
// A scripted picture picker for tests: answers each call with the next
// queued outcome (a list of paths or an error), then with the standing one.

#include "platform/picture_picker.h"

#include <QList>

#include <deque>
#include <optional>
#include <variant>

namespace tixo::platform {

class FakePicturePicker final : public PicturePicker {
 public:
  struct Unsupported {
    QString message;
  };
  using Outcome = std::variant<QStringList, Unsupported>;

  void queue(Outcome outcome) { queued_.push_back(std::move(outcome)); }
  void setStanding(Outcome outcome) { standing_ = std::move(outcome); }
  int calls() const { return calls_; }

  QCoro::Task<QStringList> pickPictureFiles() override {
    ++calls_;
    Outcome outcome = standing_;
    if (!queued_.empty()) {
      outcome = std::move(queued_.front());
      queued_.pop_front();
    }
    if (const auto* error = std::get_if<Unsupported>(&outcome)) {
      throw PickerUnsupportedError(error->message.toStdString());
    }
    co_return std::get<QStringList>(outcome);
  }

 private:
  std::deque<Outcome> queued_;
  Outcome standing_ = QStringList{};
  int calls_ = 0;
};

}  // namespace tixo::platform
