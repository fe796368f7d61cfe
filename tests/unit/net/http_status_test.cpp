#include <gtest/gtest.h>

#include "net/HttpStatus.h"

namespace kalvora {
namespace {

TEST(HttpStatus, AnUnfollowedRedirectIsNeitherSuccessNorError) {
  struct Case {
    long status;
    bool success;
    bool error;
  };
  const Case cases[] = {
      {199, false, false}, {200, true, false},  {204, true, false},  {206, true, false},
      {299, true, false},  {300, false, false}, {304, false, false}, {399, false, false},
      {400, false, true},  {416, false, true},  {503, false, true},  {0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(IsSuccessStatus(c.status), c.success);
    EXPECT_EQ(IsErrorStatus(c.status), c.error);
  }
}

}  // namespace
}  // namespace kalvora
