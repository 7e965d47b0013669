/*
 * Turns the argument texts into a map from option letter to value and refuses whatever does not
 * fit. One pass collects the values, then a second check makes sure the required ones are there
 * and not empty, which the accessors of LaunchOptions rely on when they call at().
 */
#include "LaunchOptions.h"

#include <stdexcept>
#include <string_view>

namespace seatswap {

namespace {
constexpr std::string_view kKnown = "tbwskmfc";
constexpr std::string_view kRequired = "bwf";
}  // namespace

LaunchOptions LaunchOptions::parse(const std::vector<std::string>& args)
{
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-' || kKnown.find(arg[1]) == std::string_view::npos ||
            (arg.size() > 2 && arg[2] != ' ')) {
            throw std::invalid_argument("unknown option '" + arg + "'");
        }
        std::string value;
        if (arg.size() > 2) {
            // Skips the dash, the letter and the blank: "-b /path" gives "/path", and "-b " gives
            // an empty value, which is refused below only for a required option.
            value = arg.substr(3);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw std::invalid_argument("the option '" + arg + "' has no value");
        }
        if (!options.values.emplace(arg[1], value).second) {
            throw std::invalid_argument("the option '-" + std::string(1, arg[1]) + "' is given twice");
        }
    }
    for (char name : kRequired) {
        auto found = options.values.find(name);
        if (found == options.values.end() || found->second.empty()) {
            throw std::invalid_argument("the option '-" + std::string(1, name) + "' is required");
        }
    }
    return options;
}

}  // namespace seatswap
