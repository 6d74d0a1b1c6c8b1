// A damaged block's place and a check's count of them, as the options form
// words them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/grouped_number.h"
#include "failure/stage_result.h"

namespace vorlex {

// "block 1,204 of 4,097 (da1, bytes 78,905,344-78,970,879)": the block
// counted from 0, the part being read, and the block's bytes in the
// unpacked stream. ASCII alone, as every message is in any character set.
std::string DescribeBlockPlace(const BlockPlace& place);

// The line that ends a check that met damaged blocks: "2 of 4,097 blocks
// damaged", begun with "at least " when the check stopped before the end.
std::string DescribeDamageCount(size_t damaged, uint32_t blockCount, bool stopped);

}  // namespace vorlex
