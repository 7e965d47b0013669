/*
 * Returns a fixed version text and optionally stores a version number.
 */
#include "bounded/bounded.h"

extern "C" const char* GetQzHedgelineVersion(unsigned short* version)
{
    if (version != nullptr) {
        *version = 0x050B;
    }
    return "Norvane Hedgeline 1.1.12 build 2";
}
