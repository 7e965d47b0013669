/*
 * The names of the two output files of a run.
 */
#include "directives/ScanningScheduler.h"

std::string ScanningScheduler::GetOutputFileName(const std::string& extension) const
{
    return OutputFileNameFor(preConfig, extension);
}

std::string ScanningScheduler::OutputFileNameFor(const DivuvazovConfig& config, const std::string& extension)
{
    const std::string& given = extension == ".i" ? config.GetOutputFileName() : config.GetOutputJsonFileName();
    const std::string& source = config.GetSrcFileName();
    std::size_t slash = source.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : source.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? source : source.substr(slash + 1);
    // Only the base name's last dot starts an extension.
    std::size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);

    const std::string& outputPath = config.GetOutputPath();
    if (outputPath.empty()) {
        return folder + stem + extension;
    }
    std::string result = outputPath;
    if (result.back() != '/') {
        result += '/';
    }
    if (!given.empty()) {
        return result + given;
    }
    return result + stem + extension;
}
