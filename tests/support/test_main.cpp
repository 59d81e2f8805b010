// Test main: a QApplication on the offscreen platform in the Asia/Seoul zone,
// a fresh data folder, the fake network monitor and an in-memory keychain
// for every test case, and the real clock restored after each case. The sanitizer options live here
// too, so that every way of starting a test program (ctest, by hand, as a
// second client) gets them.

#include "api/network_access.h"
#include "api/service_credential.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "platform/secure_store.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <glib.h>
#include <link.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

extern "C" {
// Read by the sanitizer runtimes before main.
const char* __asan_default_options() { return "detect_leaks=1:strict_init_order=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// The leak suppressions of tests/support/lsan_suppressions.txt.
const char* __lsan_default_suppressions() {
  static const char kSuppressions[] =
#include "support/lsan_suppressions.inc"
      ;
  return kSuppressions;
}
}

// The sanitizer runtime's own interface, weak so that a build without the
// sanitizers links too.
extern "C" {
__attribute__((weak)) int __sanitizer_get_ownership(const volatile void* p);
__attribute__((weak)) std::size_t __sanitizer_get_allocated_size(const volatile void* p);
__attribute__((weak)) void __lsan_ignore_object(const void* p);
}

namespace {

// GLib's quark table drops its first array when it grows (on purpose, so
// that look-ups take no lock): a block that GLib's own start-up makes before
// main, in a function with no exported name, and that the fast unwinder
// sees only as g_malloc. Found here and marked as kept, the one block is
// passed over, and no suppression has to name g_malloc, through which our
// own objects would leak unseen. The table is the block of GLib's data that
// GLib's start-up allocated whose entries 1 and 2 are the first two quarks.
int keepFirstQuarkArrayIn(dl_phdr_info* info, std::size_t, void*) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libglib-2.0.so")) return 0;
  const char* const first = g_quark_to_string(1);
  const char* const second = g_quark_to_string(2);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
    auto* word = reinterpret_cast<void* const*>(info->dlpi_addr + segment.p_vaddr);
    const std::size_t words = segment.p_memsz / sizeof(void*);
    for (std::size_t w = 0; w < words; ++w) {
      void* const candidate = word[w];
      if (!candidate || !__sanitizer_get_ownership(candidate)) continue;
      if (__sanitizer_get_allocated_size(candidate) < 3 * sizeof(char*)) continue;
      auto* const entries = static_cast<const char* const*>(candidate);
      if (entries[0] == nullptr && entries[1] == first && entries[2] == second) {
        __lsan_ignore_object(candidate);
        return 1;
      }
    }
  }
  return 1;
}

void keepGlibsFirstQuarkArray() {
  if (!__sanitizer_get_ownership || !__sanitizer_get_allocated_size || !__lsan_ignore_object) return;
  if (!g_quark_to_string(1) || !g_quark_to_string(2)) return;
  dl_iterate_phdr(&keepFirstQuarkArrayIn, nullptr);
}

class DataFolderPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    // The fake network monitor, unless the case installs its own.
    tixo::test::restoreTestConnectivity();
    // The login credentials a case's sign-ins keep never reach the keychain
    // of the machine that runs the tests; a case may install its own store.
    keychain_ = std::make_unique<tixo::platform::MemorySecureStore>();
    tixo::platform::setSecureStore(keychain_.get());
    // A second client process uses the data folder its starter made for it.
    const QByteArray peerDir = qgetenv("TIXO_PEER_DATA_DIR");
    if (!peerDir.isEmpty()) {
      qputenv("TIXO_DATA_DIR", peerDir);
      return;
    }
    dir_ = std::make_unique<QTemporaryDir>();
    qputenv("TIXO_DATA_DIR", dir_->path().toUtf8());
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    tixo::clock::setSource(nullptr);
    // Pictures a screen started loading end (their server is gone by now, so
    // they fail fast) before the next case or the process exit.
    tixo::test::waitUntil([] { return tixo::widgets::NetworkPicture::loadsInFlight() == 0; },
                          std::chrono::seconds(5));
    dir_.reset();
    qunsetenv("TIXO_DATA_DIR");
    tixo::platform::setSecureStore(nullptr);
    keychain_.reset();
    tixo::api::clearServiceCredential();
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<tixo::platform::MemorySecureStore> keychain_;
};

// The threads of this process (Linux: the entries of /proc/self/task).
int threadCount() {
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

int main(int argc, char** argv) {
  keepGlibsFirstQuarkArray();  // before anything can grow the table
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // One GStreamer plugin registry for every test process of this build (and
  // the services and peers they start), so that no case rescans the plugins.
  if (qEnvironmentVariableIsEmpty("GST_REGISTRY"))
    qputenv("GST_REGISTRY", TIXO_BINARY_DIR "/gstreamer-registry.bin");
  if (qEnvironmentVariableIsEmpty("TZ")) {
    qputenv("TZ", "Asia/Seoul");  // the zone the date forms are written for
    tzset();
  }
  // As the host does: the web view module needs contexts shared before the
  // application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DataFolderPerTest);
  const int result = RUN_ALL_TESTS();
  // The network manager ends while the loop still runs: its connections
  // close, its worker thread stops, and the calls still waiting for an
  // answer end as failures and unwind before the application object goes.
  tixo::api::closeThreadNetworkManager();
  // Threads that end after their owner went (a PDF page renderer's) hand
  // their own deletion to this loop: it runs until they are gone.
  tixo::test::waitUntil([] { return tixo::detachedInFlight() == 0 && threadCount() == 1; },
                        std::chrono::seconds(2));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
