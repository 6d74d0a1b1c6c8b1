// How the help text and the manual page spell an option: "-d, --directory=DIR",
// or "--json" for one without a short name.
#pragma once

#include <string>

#include "cli/options.h"

namespace vorlex::testing {

inline std::string OptionSynopsis(const OptionSpelling& option) {
  std::string synopsis =
      option.shortName != '\0' ? std::string("-") + option.shortName + ", --" : "--";
  synopsis += option.longName;
  if (!option.valueName.empty()) synopsis += "=" + std::string(option.valueName);
  return synopsis;
}

}  // namespace vorlex::testing
