/*
 * Turns each stage a run reports into a fixed piece of text printed at once, so that the pieces
 * together make up the progress line.
 */
#include "cli/progress_line.h"

#include "console/console_print.h"
#include "console/texts.h"

namespace vorlex {

void ProgressLine::Reached(RunStage stage) {
  // No earlier stage is remembered: the pieces appear in the order of the calls, and a stage
  // reported twice prints its piece twice.
  switch (stage) {
    case RunStage::kStarted: ConsolePrint(platform_, kProgress0); break;
    case RunStage::kPackageOpened: ConsolePrint(platform_, kProgress1); break;
    case RunStage::kOutputsPrepared: ConsolePrint(platform_, kProgress2); break;
    case RunStage::kXmlWritten: ConsolePrint(platform_, kProgress5); break;
    // Two steps, each written on its own.
    case RunStage::kDirectoryRead:
      ConsolePrint(platform_, kProgress7);
      ConsolePrint(platform_, kProgress10);
      break;
    case RunStage::kPart0Finished: ConsolePrint(platform_, kProgressAfterPart[0]); break;
    case RunStage::kPart1Finished: ConsolePrint(platform_, kProgressAfterPart[1]); break;
    case RunStage::kPart2Finished: ConsolePrint(platform_, kProgressAfterPart[2]); break;
    case RunStage::kPart3Finished: ConsolePrint(platform_, kProgressAfterPart[3]); break;
    case RunStage::kUnpacked: ConsolePrint(platform_, kProgressDone); break;
  }
}

}  // namespace vorlex
