// The check that ends every in-memory run.
#pragma once

#include <gtest/gtest.h>

#include "memory_platform.h"

namespace vorlex::testing {

// Nothing may be left open or allocated, nor a temporary file, after any run.
inline void ExpectReleased(const MemoryPlatform& platform) {
  EXPECT_EQ(platform.OpenFiles(), 0);
  EXPECT_TRUE(platform.TemporaryFiles().empty());
  EXPECT_EQ(platform.LiveAllocations(), 0u);
  EXPECT_EQ(platform.BadReleases(), 0);
}

}  // namespace vorlex::testing
