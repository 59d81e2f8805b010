/*
 * Sorts the command line once, in the constructor; later calls only read the result. Pointers are
 * kept, not text, so argv's strings must outlive the object.
 */
#include "bench_arguments.h"

#include <algorithm>
#include <cstring>

namespace tixo::bench {

BenchArguments::BenchArguments(int argc, char** argv, std::initializer_list<const char*> valued) {
  for (int i = 0; i < argc; ++i) {
    const bool takesValue = i > 0 && i + 1 < argc &&
                            std::any_of(valued.begin(), valued.end(),
                                        [&](const char* o) { return std::strcmp(argv[i], o) == 0; });
    if (i > 0 && std::strcmp(argv[i], "--smoke") == 0) {
      smoke_ = true;
    } else if (takesValue) {
      given_.emplace_back(argv[i], argv[i + 1]);
      // Steps over the value, so one spelled "--smoke" does not set the flag.
      ++i;
    } else {
      rest_.push_back(argv[i]);
    }
  }
  // Counted before the closing null is added, so count() leaves it out.
  count_ = int(rest_.size());
  rest_.push_back(nullptr);  // as argv ends
}

QString BenchArguments::value(const char* option, const QString& fallback) const {
  // The last one given counts, as it would for the program's own options.
  for (auto it = given_.rbegin(); it != given_.rend(); ++it)
    if (std::strcmp(it->first, option) == 0) return QString::fromLocal8Bit(it->second);
  return fallback;
}

}  // namespace tixo::bench
