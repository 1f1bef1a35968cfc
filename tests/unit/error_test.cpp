/*
 * Checks that RaiseError throws a vk::exception which carries its argument as code(), and that
 * ThrowBadAlloc throws std::bad_alloc. Each try block has a FAIL() after the call, because a
 * function that returned would otherwise pass unnoticed.
 */
#include "support/error.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

TEST(RaiseError, ThrowsTheFiltersExceptionWithItsCode) {
  const int32_t codes[] = {kErrorNoPages, kErrorMalformed, kErrorWrite, kErrorInternal, kErrorSystemException, -7};
  for (int32_t code : codes) {
    try {
      RaiseError(code);
      FAIL() << "no exception";
    } catch (const vk::exception& e) {
      EXPECT_EQ(e.code(), code);
      vk::exception copy = e;  // copies carry the code
      EXPECT_EQ(copy.code(), code);
      // No message of its own: the standard exception's text.
      EXPECT_EQ(std::string(e.what()), std::string(std::exception().what()));
    }
  }
}

TEST(RaiseError, IsAStandardException) {
  EXPECT_THROW(RaiseError(kErrorSigning), std::exception);
}

TEST(ThrowBadAlloc, ThrowsTheStandardOutOfMemoryException) {
  try {
    ThrowBadAlloc();
    FAIL() << "no exception";
  } catch (const std::bad_alloc& e) {
    // The text is compared as well, since this handler would also catch a class derived from
    // std::bad_alloc.
    EXPECT_STREQ(e.what(), "bad allocation");
  }
}

}  // namespace
