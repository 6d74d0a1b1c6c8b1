// Failure reports, as the run prints them.
#pragma once

#include <string>

#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// The classic form on standard output: the message, then its ERROR line.
void ReportClassic(Platform& platform, const StageResult& failure);

// The message as one line: without its line breaks and "ERROR: ", followed
// by the system's own words when a system call failed.
std::string DescribeFailure(Platform& platform, const StageResult& failure);

// The form of every other command line, on standard error:
// "vorlex: subject: description", the subject shown as ShownName shows it.
void ReportToStandardError(Platform& platform, const std::string& subject,
                           const StageResult& failure);

}  // namespace vorlex
