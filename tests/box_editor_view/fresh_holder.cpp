// The editor holder is one object for the whole program: every case of this
// program starts with it as a fresh start-up leaves it (no document, no
// items, nothing selected or copied, no mode on), whichever case ran before.

#include "state/box_interface_provider.h"

#include <gtest/gtest.h>

namespace {

class FreshHolder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_PROVIDER::instance();
    holder.clearSelection(QStringLiteral("next case"));
    holder.loadBoxData(std::nullopt, {});
    holder.boxDocument.reset();
    holder.copyBuffer.clear();
    holder.undoBuffer = {BoxUndoObject{BoxEditorState::kInitUndoCode, {}}};
    holder.undoPointer = 0;
    holder.setPreviewMode(false);
    holder.setSelectMode(false);
    holder.setTransformMode(false);
  }
};

// Registered before main runs the cases.
[[maybe_unused]] const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHolder);
  return true;
}();

}  // namespace
