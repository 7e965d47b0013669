// Standard output carries only the driver's result codes. While the shield
// lives, whatever a loaded library prints on standard output goes to standard
// error instead.
#pragma once

namespace workbaycommon {

class StdoutShield {
public:
    StdoutShield();
    ~StdoutShield();
    StdoutShield(const StdoutShield&) = delete;
    StdoutShield& operator=(const StdoutShield&) = delete;

private:
    int saved_ = -1;
};

}  // namespace workbaycommon
