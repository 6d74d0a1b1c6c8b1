#include "app/unpack.h"

#include "console/console_print.h"
#include "console/texts.h"
#include "package/block_directory.h"
#include "package/block_stream.h"
#include "package/data_part.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "text/xml_export.h"

namespace vorlex {
namespace {

// The blocks are released, and their threads end, before outputs complete.
StageResult UnpackDataParts(Platform& platform, const PackageFile& package,
                            const PackageHeader& header, const BlockDirectory& directory,
                            PackageOutputs& outputs, const ProgressLine& progress) {
  BlockStream blocks(platform, package, header, directory);
  for (uint32_t part = 0; part < kPartCount; ++part) {
    if (StageResult r = ExtractDataPart(blocks, part, outputs.Part(part)); !r.ok()) return r;
    progress.Step(kProgressAfterPart[part]);
  }
  return StageResult::Success();
}

}  // namespace

void ProgressLine::Step(const char* text) const {
  if (shown) ConsolePrint(platform, text);
}

StageResult UnpackPackage(Platform& platform, const std::string& packagePath,
                          PackageOutputs& outputs, const ProgressLine& progress) {
  progress.Step(kProgress0);
  // Released in reverse: the package is closed before the directory's tables
  // are freed.
  BlockDirectory directory;
  PackageHeader header;
  PackageFile package;
  if (StageResult r = OpenPackage(platform, packagePath, package); !r.ok()) return r;
  if (StageResult r = ReadPackageHeader(platform, package, header); !r.ok()) return r;
  progress.Step(kProgress1);

  if (StageResult r = outputs.Prepare(); !r.ok()) return r;
  progress.Step(kProgress2);

  if (StageResult r = ExportXmlSection(platform, package, header, outputs.Xml()); !r.ok()) {
    return r;
  }
  progress.Step(kProgress5);

  if (StageResult r = ReadBlockDirectory(platform, package, header, directory); !r.ok()) {
    return r;
  }
  progress.Step(kProgress7);
  ComputeBlockOffsets(header, directory);
  progress.Step(kProgress10);

  if (StageResult r = UnpackDataParts(platform, package, header, directory, outputs, progress);
      !r.ok()) {
    return r;
  }
  return outputs.Complete();
}

}  // namespace vorlex
