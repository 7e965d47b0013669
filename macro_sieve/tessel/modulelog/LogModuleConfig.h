// The analysis modules whose log configurations point at the shared module
// log folder; paths are relative to the tool root folder.
#pragma once

#include "InstallLayout.h"
#include "workbaycommon/RuntimeLogConfig.h"

#include <array>
#include <string_view>

namespace tessel::modulelog {

struct LogModuleConfig {
    static constexpr std::string_view log_lib_file = workbaycommon::RuntimeLogConfig::LIB_LOG_FILE_PATH;
    static constexpr std::string_view module_log_dir = "module_log";
    static constexpr std::array<std::string_view, 5> log_cfg_list = {
        sw_layout::kDivuvazovLogCfg,
        "cmake/conf/CmakeLogCfg.json",
        "tools/raw_ops/config/RawOpsLogCfg.json",
        "tools/embed_ops/config/EmbedOpsLogCfg.json",
        "tools/orderlint/fenceprobe/config/OlxLogCfg.json",
    };
    static constexpr std::array<std::string_view, 2> module_log_cfg_list = {
        "tools/divuvazov/conf/DivuvazovLogCfg.json",
        "tools/cmake/conf/CmakeLogCfg.json",
    };
};

}  // namespace tessel::modulelog
