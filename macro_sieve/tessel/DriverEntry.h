// The driver's road: every entry of the parameter file, in file order, is
// preprocessed and its result printed as "N;". Any error appends its text to
// standard output and ends the run with status 255.
#pragma once

namespace tessel {

struct RoadSettings;

class DriverEntry {
public:
    static constexpr int ErrorStatus = 255;

    static int run(int argc, const char* const* argv, RoadSettings& settings);
};

}  // namespace tessel
