// The one-pointer list of the message records: empty lists own nothing,
// copies are deep, and it reads like the vector it stands for.

#include "foundation/compact_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tixo::CompactList;

TEST(CompactList, IsOnePointerWideAndBehavesLikeAVector) {
  static_assert(sizeof(CompactList<std::string>) == sizeof(void*));

  CompactList<std::string> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.begin(), list.end());
  int visited = 0;
  for (const std::string& s : list) visited += int(s.size());
  EXPECT_EQ(visited, 0);

  list.push_back("a");
  list.emplace_back("bc");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.front(), "a");
  EXPECT_EQ(list.back(), "bc");
  EXPECT_EQ(list[1], "bc");
  EXPECT_EQ(list.toVector(), (std::vector<std::string>{"a", "bc"}));

  // Copies are independent; moves leave the source empty.
  CompactList<std::string> copy = list;
  copy[0] = "changed";
  EXPECT_EQ(list[0], "a");
  EXPECT_FALSE(copy == list);
  CompactList<std::string> moved = std::move(copy);
  EXPECT_EQ(moved.size(), 2u);

  // Built from a vector or a brace list; an empty one compares equal to a cleared one.
  const CompactList<std::string> fromVector(std::vector<std::string>{"a", "bc"});
  EXPECT_TRUE(fromVector == list);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list == CompactList<std::string>{});
  EXPECT_TRUE((CompactList<std::string>{"x"}).size() == 1u);
}
