// The stages that turn one package into its outputs, wherever they go.
#pragma once

#include <cstdint>
#include <string>

#include "engine/run_observer.h"
#include "failure/stage_result.h"
#include "output/destination.h"
#include "package/block_damage.h"
#include "package/opened_package.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "failure/text_losses.h"

namespace vorlex {

// Where the outputs of one package go: files in a directory, or nowhere.
class PackageOutputs {
 public:
  virtual ~PackageOutputs() = default;
  // After the header: makes what holds the outputs, and refuses outputs
  // that would replace the package itself.
  virtual StageResult Prepare(const File& package) = 0;
  virtual Destination& Xml() = 0;
  // Data part 0 to 3, asked for in this order.
  virtual Destination& Part(uint32_t part) = 0;
  // After the last part.
  virtual StageResult Complete() = 0;
  // Where the word list (the last data part) goes as it is when its
  // converted form could not be had or could not take its place; null when
  // it is not converted.
  virtual Destination* WordListAsExtracted() { return nullptr; }
  // Where damaged blocks that can be passed are gathered, for a run that
  // goes on past them (ExtractDataPart); null to stop at the first.
  virtual BlockDamage* Damage() { return nullptr; }
  // What counts the characters the texts lose, or fails at the first under
  // its strict; null where they are not counted (the classic form).
  virtual TextLosses* Losses() { return nullptr; }
};

// Opens the package source names and hands its XML description, converted
// by converter (the same the outputs convert the word list with), and its
// four data parts to outputs, stage by stage; stops at the first failure.
// observer, unless null, is told of each stage reached, of the data parts'
// bytes as they pass, and, last, that the run ended.
StageResult UnpackPackage(Platform& platform, TextConverter& converter,
                          const PackageSource& source, PackageOutputs& outputs,
                          RunObserver* observer);

// The same for a package already open (its directory may have been read
// too), from the outputs' preparation on; nobody is told of the stages.
StageResult UnpackOpenedPackage(Platform& platform, TextConverter& converter,
                                OpenedPackage& package, PackageOutputs& outputs);

}  // namespace vorlex
