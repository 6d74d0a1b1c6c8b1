// The extracted word list file rewritten as its texts.
#pragma once

#include <string>

#include "console/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

inline constexpr char kDat3OpenMessage[] = "\nERROR: Cannot open dat3 file!\n";
inline constexpr char kDat3ReadMessage[] = "\nERROR: Cannot read dat3 file!\n";
inline constexpr char kDat3WriteMessage[] = "\nERROR: Cannot write dat3 file!\n";
inline constexpr char kDat3CutMessage[] = "\nERROR: Cannot cut dat3 file!\n";
inline constexpr char kDat3CreateMessage[] = "\nERROR: Cannot create dat3 file!\n";
inline constexpr char kDat3ReplaceMessage[] = "\nERROR: Cannot replace dat3 file!\n";

// Rewrites the file at path as its word records' texts in the user's
// character set, back to back.
//
// With a set of up to two bytes per code unit the texts never outgrow their
// records, so the file is rewritten in place and cut; a failure leaves the
// texts converted so far at its start, uncut. Other sets (UTF-8) write the
// file at temporaryPath, which replaces it only once complete; a failure
// removes that file and leaves the one at path as it was.
StageResult ConvertDat3File(Platform& platform, const std::string& path,
                            const std::string& temporaryPath);

}  // namespace vorlex
