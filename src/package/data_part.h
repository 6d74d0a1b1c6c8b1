// Copying one data part from the block stream to its destination.
#pragma once

#include <cstdint>

#include "package/block_damage.h"
#include "package/block_stream.h"
#include "output/destination.h"

namespace vorlex {

// Writes part (0 to 3, in order) from blocks to destination: refuses a part
// outside the stream before anything else, then gets the stream's buffers
// and opens the destination (both, so that a file is made even when the
// memory is not there), then copies the part and finishes the destination.
// When a block cannot be had, the destination is told, so that what it holds
// of the bytes before that block goes on before the failure is reported.
//
// With damage, a block that CanPassDamage allows past is added to it instead
// and the part's remaining blocks are still visited, so that each damaged
// one is found. The destination is told of the first as of any failure,
// and a failure of its own in handing on what it holds ends the part; it
// then takes no more bytes and is discarded, since what follows a gap means
// nothing to it, and the part succeeds unless something else stops it.
StageResult ExtractDataPart(BlockStream& blocks, uint32_t part, Destination& destination,
                            BlockDamage* damage = nullptr);

}  // namespace vorlex
