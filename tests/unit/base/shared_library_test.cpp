/*
 * Opens shared libraries at run time, binds functions from them by name and then reads the outcome
 * from the library object. Bind fills one function pointer per call, and Usable and Error tell
 * afterwards whether everything asked for was found. The last test has eight threads ask for the
 * same table and expects one filling and one address.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/SharedLibrary.h"

namespace kalvora {
namespace {

using Cosine = double(double);

double Unchanged(double x) { return x; }

TEST(SharedLibrary, BindsTheFunctionsOfALibraryTheSystemHas) {
  SharedLibrary math("libm.so.6");
  Cosine* cosine = nullptr;
  math.Bind(cosine, "cos");
  ASSERT_TRUE(math.Usable()) << math.Error();
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionLeavesItUnusableAndSaysWhich) {
  SharedLibrary absent("libkalvora-absent.so.9");
  // Starts non-null, so the null check below proves that a failed Bind clears the pointer.
  Cosine* none = &Unchanged;
  absent.Bind(none, "cos");
  EXPECT_FALSE(absent.Usable());
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(absent.Error().find("libkalvora-absent.so.9"), std::string::npos) << absent.Error();

  // The first missing function is the one named, whatever was bound after.
  SharedLibrary math("libm.so.6");
  Cosine* cosine = nullptr;
  Cosine* invented = &Unchanged;
  Cosine* sine = nullptr;
  math.Bind(cosine, "cos");
  math.Bind(invented, "kalvora_no_such_function");
  math.Bind(sine, "sin");
  EXPECT_FALSE(math.Usable());
  EXPECT_EQ(invented, nullptr);
  EXPECT_NE(sine, nullptr);
  EXPECT_NE(math.Error().find("kalvora_no_such_function"), std::string::npos) << math.Error();
}

struct MathTable {
  Cosine* cos = nullptr;
};

TEST(SharedLibrary, OpenOnceFillsOneTableForEveryThreadThatAsks) {
  std::atomic<int> binds{0};
  auto open = [&binds] {
    return &OpenOnce<MathTable>("libm.so.6", [&binds](SharedLibrary& library, MathTable& table) {
      ++binds;
      library.Bind(table.cos, "cos");
    });
  };
  std::vector<const LibraryTable<MathTable>*> seen(8);
  {
    // Leaving this block joins the threads, so every slot is written before it is read below.
    std::vector<std::jthread> askers;
    // Each thread writes only its own slot and the vector no longer grows, so no lock is needed.
    for (auto& slot : seen) askers.emplace_back([&slot, &open] { slot = open(); });
  }
  EXPECT_EQ(binds.load(), 1);
  for (const auto* table : seen) EXPECT_EQ(table, seen[0]);
  ASSERT_TRUE(seen[0]->library.Usable()) << seen[0]->library.Error();
  EXPECT_DOUBLE_EQ(seen[0]->functions.cos(0.0), 1.0);
}

}  // namespace
}  // namespace kalvora
