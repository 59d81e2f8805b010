#pragma once
// A benchmark's command line: "--smoke" (the small sizes CI runs) and the
// bench's own options that take a value are taken out of it; what is left,
// the program's name first, goes on to Qt and Google Benchmark.

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tixo::bench {

class BenchArguments {
 public:
  // `valued`: the bench's options that take the next argument as their
  // value (one given last, with nothing after it, is left in).
  BenchArguments(int argc, char** argv, std::initializer_list<const char*> valued = {});

  bool smoke() const { return smoke_; }
  // The value the option was given; `fallback` when it was not.
  QString value(const char* option, const QString& fallback) const;

  // What is left, for QCoreApplication (which may take its own options out
  // of it) and benchmark::Initialize.
  int& count() { return count_; }
  char** values() { return rest_.data(); }

 private:
  bool smoke_ = false;
  std::vector<char*> rest_;
  int count_ = 0;
  std::vector<std::pair<const char*, const char*>> given_;  // option, value
};

}  // namespace tixo::bench
