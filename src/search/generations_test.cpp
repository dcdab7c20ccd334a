/*
 * Tests how Generations cancels searches. Searches of one generation run side by side, a newer
 * generation cancels older ones, and a late older one is cancelled on arrival. A lease that leaves
 * scope frees its slot, and generation 0 and cancelAll cancel everything.
 */
#include "search/generations.hpp"

#include <gtest/gtest.h>

namespace tv::search {
namespace {

TEST(Generations, OneGenerationRunsSideBySideAndANewerOneCancelsIt) {
  Generations g;
  auto a = g.begin(Context().withCancel(), 5);
  auto b = g.begin(Context().withCancel(), 5);
  EXPECT_FALSE(a.context().done());
  EXPECT_FALSE(b.context().done());

  auto c = g.begin(Context().withCancel(), 6);
  EXPECT_TRUE(a.context().done());
  EXPECT_TRUE(b.context().done());
  EXPECT_FALSE(c.context().done());
}

TEST(Generations, AnOlderGenerationArrivingLateIsCancelledAtOnce) {
  Generations g;
  auto newer = g.begin(Context().withCancel(), 9);
  auto older = g.begin(Context().withCancel(), 8);
  EXPECT_TRUE(older.context().done());
  EXPECT_FALSE(newer.context().done());
}

TEST(Generations, EndedSearchesAreForgotten) {
  Generations g;
  { auto newer = g.begin(Context().withCancel(), 9); }
  // A page that started afresh counts from lower numbers; nothing of the old page runs.
  auto fresh = g.begin(Context().withCancel(), 1);
  // Had the lease for generation 9 stayed registered after its scope ended, this generation 1
  // would have been cancelled on arrival.
  EXPECT_FALSE(fresh.context().done());
}

TEST(Generations, UnnamedGenerationAndCancelAllEndEverything) {
  Generations g;
  auto a = g.begin(Context().withCancel(), 3);
  auto unnamed = g.begin(Context().withCancel(), 0);
  EXPECT_TRUE(a.context().done());
  EXPECT_FALSE(unnamed.context().done());
  // An unnamed search has generation 0, which is below every positive generation, so any later
  // named search cancels it; `a` was already done and is swept away here.
  auto b = g.begin(Context().withCancel(), 4);
  EXPECT_TRUE(unnamed.context().done());
  g.cancelAll();
  EXPECT_TRUE(b.context().done());
}

}  // namespace
}  // namespace tv::search
