// Hashing and uploading one large attachment: the content hash (worker
// thread, fixed-size blocks) and the multipart upload streamed from disk to
// localservice on loopback (started from the build root on a free port).
//
//   upload_hash_bench            a 200 MB file
//   upload_hash_bench --smoke    a 5 MB file (CI)
//
// Prints MB/s for hashing and for the upload, and the peak resident memory of
// this process (VmHWM); the file itself never has to fit in memory, so the
// peak stays far below the file's size. Beside the hash of the file it prints
// what OpenSSL's SHA-256 does in memory on this machine in the same run (the
// figure of `openssl speed -evp sha256`: 16 KiB updates, no file) and the
// ratio of the two (each the best of a few rounds); the target is within 1.5.

#include "api/upload_files.h"
#include "api/upload_hash.h"
#include "bench_arguments.h"
#include "bench_service.h"
#include "foundation/settings.h"
#include "process_memory.h"
#include "support/service_credentials.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kFullBytes = 200LL * 1024 * 1024;
constexpr qint64 kSmokeBytes = 5LL * 1024 * 1024;
constexpr qint64 kWriteBlock = 1 << 20;

QString filePath;
qint64 fileBytes = 0;
QString digest;
double hashSeconds = 0;
double opensslSeconds = 0;
double uploadSeconds = 0;
bool uploadOk = false;

bool makeFile(const QString& path, qint64 bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  std::vector<quint32> block(size_t(kWriteBlock / 4));
  QRandomGenerator random(7);
  for (qint64 written = 0; written < bytes; written += kWriteBlock) {
    random.fillRange(block.data(), qsizetype(block.size()));
    const qint64 n = std::min(kWriteBlock, bytes - written);
    if (file.write(reinterpret_cast<const char*>(block.data()), n) != n) return false;
  }
  return true;
}

// The machine is shared: each figure is the best of a few rounds, so that
// the ratio compares the two ways and not the moments they ran at.
constexpr int kRounds = 5;

void BM_Hash(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    digest = QCoro::waitFor(tixo::api::dio_helper::calculateFileHash(filePath));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (hashSeconds == 0 || seconds < hashSeconds) hashSeconds = seconds;
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(fileBytes);
}

// OpenSSL alone over as many bytes as the file holds, from a 16 MiB buffer
// that stays in the cache's reach, in the 16 KiB updates `openssl speed`
// uses.
void BM_OpenSslSha256(benchmark::State& state) {
  constexpr qint64 kBuffer = qint64(16) << 20;
  constexpr qint64 kUpdate = 16 << 10;
  std::vector<quint32> buffer(size_t(kBuffer / 4));
  QRandomGenerator(11).fillRange(buffer.data(), qsizetype(buffer.size()));
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
  for (auto _ : state) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    QElapsedTimer timer;
    timer.start();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    for (qint64 done = 0; done < fileBytes; done += kUpdate) {
      EVP_DigestUpdate(ctx, bytes + (done % kBuffer), size_t(std::min(kUpdate, fileBytes - done)));
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, md, &length);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (opensslSeconds == 0 || seconds < opensslSeconds) opensslSeconds = seconds;
    EVP_MD_CTX_free(ctx);
    benchmark::DoNotOptimize(md);
    state.SetIterationTime(seconds);
  }
  state.SetBytesProcessed(fileBytes);
}

void BM_Upload(benchmark::State& state) {
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // The hash is given, so this measures the upload alone.
    const auto records = QCoro::waitFor(
        tixo::api::dio_helper::uploadFiles({filePath}, QStringLiteral("attachment"), tixo::Json::array(),
                                           QStringLiteral("VIDEO"), QStringList{digest}));
    uploadSeconds = double(timer.nsecsElapsed()) / 1e9;
    uploadOk = records.size() == 1;
    state.SetIterationTime(uploadSeconds);
    if (!uploadOk) state.SkipWithError("the upload failed");
  }
  state.SetBytesProcessed(fileBytes);
}

}  // namespace

int main(int argc, char** argv) {
  tixo::bench::BenchArguments arguments(argc, argv);
  QCoreApplication app(arguments.count(), arguments.values());
  fileBytes = arguments.smoke() ? kSmokeBytes : kFullBytes;

  QTemporaryDir work;
  qputenv("TIXO_DATA_DIR", QDir(work.path()).filePath(QStringLiteral("client")).toUtf8());
  filePath = QDir(work.path()).filePath(QStringLiteral("lecture.mp4"));
  if (!makeFile(filePath, fileBytes)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(filePath));
    return 1;
  }

  tixo::bench::BenchService service;
  const quint16 port = service.start(tixo::bench::BenchService::builtProgram(),
                                     QDir(work.path()).filePath(QStringLiteral("service")), {},
                                     tixo::bench::BenchService::apiReady());
  if (port == 0) {
    std::fprintf(stderr, "localservice did not start: %s\n", service.errors().constData());
    return 1;
  }
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(port));
  qputenv("TIXO_CA_FILE", QByteArrayLiteral(TIXO_TEST_CERT_DIR "/ca.pem"));
  tixo::settings().reload();
  // Uploads are a signed-in member's: the client presents her credential.
  if (tixo::test::actAs(QDir(work.path()).filePath(QStringLiteral("service")), QStringLiteral("7"))
          .isEmpty()) {
    std::fprintf(stderr, "cannot sign the member in\n");
    return 1;
  }

  benchmark::RegisterBenchmark("BM_Hash", BM_Hash)
      ->Iterations(kRounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_OpenSslSha256", BM_OpenSslSha256)
      ->Iterations(kRounds)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Upload", BM_Upload)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  int benchArgc = arguments.count();
  benchmark::Initialize(&benchArgc, arguments.values());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  service.stop();

  const double mb = double(fileBytes) / (1024.0 * 1024.0);
  std::printf("file            %.0f MB\n", mb);
  const double hashRate = hashSeconds > 0 ? mb / hashSeconds : 0.0;
  const double opensslRate = opensslSeconds > 0 ? mb / opensslSeconds : 0.0;
  std::printf("hash            %.1f MB/s (%.3f s, best of %d)\n", hashRate, hashSeconds, kRounds);
  std::printf("openssl sha256  %.1f MB/s (%.3f s, best of %d, in memory, 16 KiB updates)\n", opensslRate,
              opensslSeconds, kRounds);
  std::printf("ratio openssl/hash %.2f (target within 1.5)\n", hashRate > 0 ? opensslRate / hashRate : 0.0);
  std::printf("upload          %.1f MB/s (%.3f s)%s\n", uploadSeconds > 0 ? mb / uploadSeconds : 0.0,
              uploadSeconds, uploadOk ? "" : " FAILED");
  std::printf("peak resident   %ld kB (VmHWM; target below 200 MB in a Release build)\n",
              tixo::bench::statusKiB("VmHWM:"));
  return uploadOk ? 0 : 1;
}
