// The tool's own logger "tessel/tessel.log" as the rest of the program
// reaches it: records go through it once start-up has created it and are
// dropped before (or when it could not be created).
#pragma once

#include "workbaycommon/RuntimeLogConfig.h"

#include <source_location>
#include <string>
#include <vector>

namespace tessel {

void tool_log(int level, std::string msg, std::vector<std::string> args = {},
              std::source_location where = std::source_location::current());

}  // namespace tessel
