// The word list of the last data part, rewritten as text.
#pragma once

#include "platform/platform.h"

namespace vorlex {

inline constexpr char kDat3OpenMessage[] = "\nERROR: Cannot open dat3 file!\n";
inline constexpr char kDat3SeekMessage[] = "\nERROR: Cannot seek dat3 file!\n";
inline constexpr char kDat3ReadMessage[] = "\nERROR: Cannot read dat3 file!\n";
inline constexpr char kDat3TooLongMessage[] =
    "\nERROR: Too long word block! [l0=%d,l1=%d]\n";
inline constexpr char kDat3TextReadMessage[] =
    "\nERROR: Cannot read dat3 file! [p0=%d,p1=%d]\n";
inline constexpr char kDat3ConvertMessage[] =
    "\nERROR: Cannot convert dat3 data! [p0=%d,p1=%d]\n";
inline constexpr char kDat3WriteMessage[] = "\nERROR: Cannot write dat3 file!\n";
inline constexpr char kDat3CutMessage[] = "\nERROR: Cannot cut dat3 file!\n";
inline constexpr char kDat3CreateMessage[] = "\nERROR: Cannot create dat3 file!\n";
inline constexpr char kDat3ReplaceMessage[] = "\nERROR: Cannot replace dat3 file!\n";

// Rewrites the dat3 file fileName (ending in "da3") as its word records'
// texts in the user's character set, back to back. Each record is an 8-byte
// header of two u32 factors whose product is the text's length, then the
// UTF-16LE text; a length of 0 or fewer than 8 bytes left end the records.
//
// With a code page of up to two bytes per code unit the text never outgrows
// the records, so the file is rewritten in place and cut; a failure leaves
// the texts converted so far at its start, uncut. Other code pages (UTF-8)
// write a new file that replaces the dat3 file only once complete; a failure
// removes it and leaves the dat3 file as extracted.
//
// On failure prints its message and the "ERROR=%d\n" line.
bool ConvertDat3File(Platform& platform, const char* fileName);

}  // namespace vorlex
