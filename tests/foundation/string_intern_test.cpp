// The intern table shared by the threads of a bulk read: equal texts come
// back as one instance, whichever thread asked first.

#include "foundation/string_intern.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using tixo::StringIntern;

TEST(StringIntern, EqualTextsShareOneInstance) {
  StringIntern intern;
  const QString a = intern.fromUtf8("김학생");
  const QString b = intern.fromUtf8("김학생");
  EXPECT_EQ(a, QStringLiteral("김학생"));
  EXPECT_EQ(a.constData(), b.constData());
  EXPECT_EQ(intern.intern(QStringLiteral("김학생")).constData(), a.constData());

  const QString own = QStringLiteral("50000") + QString();  // a text of the caller's
  EXPECT_EQ(intern.intern(own).constData(), own.constData());
  EXPECT_EQ(intern.fromUtf8("50000").constData(), own.constData());

  EXPECT_TRUE(intern.fromUtf8("").isEmpty());
  EXPECT_EQ(intern.size(), 2u);  // empty texts are not kept
}

TEST(StringIntern, ThreadsAskingAtOnceGetTheSameInstances) {
  constexpr int kThreads = 8;
  constexpr int kTexts = 500;
  StringIntern intern;
  std::vector<std::vector<const QChar*>> seen(kThreads);
  std::vector<std::vector<QString>> held(kThreads);  // keeps the texts alive
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kTexts; ++i) {
          // Each thread starts at a text of its own.
          const int n = (i + t * 61) % kTexts;
          const std::string text = "사용자" + std::to_string(n);
          const QString shared = t % 2 ? intern.fromUtf8(text) : intern.intern(QString::fromStdString(text));
          if (round == 0) {
            seen[t].resize(kTexts);
            seen[t][n] = shared.constData();
            held[t].push_back(shared);
          } else {
            EXPECT_EQ(shared.constData(), seen[t][n]);
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(intern.size(), std::size_t(kTexts));
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
}

// A thread reads one table after another (one bulk read, then the next): the
// instances it gets are always the table's own, never those of a table it
// asked before, whether that table still lives or is gone.
TEST(StringIntern, EachTableHandsOutItsOwnInstances) {
  auto first = std::make_unique<StringIntern>();
  const QString fromFirst = first->fromUtf8("3학년 2반");
  EXPECT_EQ(first->fromUtf8("3학년 2반").constData(), fromFirst.constData());

  StringIntern second;
  const QString own = QStringLiteral("3학년 2반") + QString();  // a text of the caller's
  EXPECT_EQ(second.intern(own).constData(), own.constData());
  EXPECT_NE(second.fromUtf8("3학년 2반").constData(), fromFirst.constData());
  // Back to the first table: its own instance again.
  EXPECT_EQ(first->fromUtf8("3학년 2반").constData(), fromFirst.constData());

  // A table made after the first is gone starts empty, even where the
  // allocator puts it at the first one's address.
  first.reset();
  StringIntern third;
  const QString fromThird = third.fromUtf8("3학년 2반");
  EXPECT_EQ(fromThird, QStringLiteral("3학년 2반"));
  EXPECT_NE(fromThird.constData(), fromFirst.constData());
  EXPECT_NE(fromThird.constData(), own.constData());
  EXPECT_EQ(third.size(), 1u);
  EXPECT_EQ(third.intern(QStringLiteral("3학년 2반")).constData(), fromThird.constData());

  // Another thread asking the table a thread has already met: the same
  // instances.
  QString elsewhere;
  std::thread([&] { elsewhere = second.fromUtf8("3학년 2반"); }).join();
  EXPECT_EQ(elsewhere.constData(), own.constData());
}
