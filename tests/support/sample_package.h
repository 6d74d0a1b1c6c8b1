// The small package bundled as samples/sample.dic.
#pragma once

#include "package_writer.h"

namespace vorlex::testing {

PackageLayout SamplePackageLayout();

}  // namespace vorlex::testing
