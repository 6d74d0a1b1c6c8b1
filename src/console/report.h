// Failure reports, as the run prints them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/json_line.h"
#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// The classic form on standard output: the message, then its ERROR line.
void ReportClassic(Platform& platform, const StageResult& failure);

// The failure as the options form words it (the table's words), on one
// line, followed by the system's own words when a system call failed. A block that cannot be had is named by its
// place instead: "block 3 of 9 (da1, bytes ...): cannot decompress".
std::string DescribeFailure(Platform& platform, const StageResult& failure);

// The form of every other command line, on standard error:
// "vorlex: subject: path: description", where subject is what the run was
// working on (a package) and path the file or directory that failed (the
// failure's path), each left out when empty and shown as ShownName shows it.
void ReportToStandardError(Platform& platform, const std::string& subject,
                           const StageResult& failure);

// The refusal of package, whose output directory already holds the outputs
// of earlier, a package before it in the same run: "vorlex: package:
// directory: Directory already holds the output of earlier from this run".
void ReportEarlierOutput(Platform& platform, const std::string& package,
                         const std::string& directory, const std::string& earlier);

// The line that ends a check of subject that met damaged blocks, in the
// form above: "vorlex: subject: 2 of 9 blocks damaged" (DescribeDamageCount).
void ReportDamageCount(Platform& platform, const std::string& subject, size_t damaged,
                       uint32_t blockCount, bool stopped);

// The JSON line about package, begun: "package", "ok" and, for a failure,
// its members as JsonFailure makes them, all in UTF-8 whatever the system's
// set.
JsonLine JsonReport(Platform& platform, const std::string& package, const StageResult& result);

// A failure's members: "error" (the message as DescribeFailure words it),
// "kind" (FailureName's) and "errno" (the system's code, 0 when no call
// failed); for a block that cannot be had also "block", "block_count",
// "part", "first_byte" and "last_byte" (BlockPlace's).
void JsonFailure(Platform& platform, const StageResult& failure, JsonLine& line);

}  // namespace vorlex
