#include "text/xml_export.h"

namespace vorlex {

StageResult ExportXmlSection(Platform&, FileHandle, const PackageHeader&,
                             const char*, XmlSection&) {
  // Text conversion is not built yet: the stage passes.
  return StageResult::Success();
}

}  // namespace vorlex
