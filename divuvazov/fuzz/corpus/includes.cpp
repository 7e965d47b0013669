/*
 * Includes headers by quotes, angle brackets, macro and #import, then adds up four macros.
 */
#include "again.h"
#include "again.h"
#include "self.h"
#include <next.h>
#include "macros.h"
#define HDR "config.h"
#include HDR
#define SYS <sysdefs.h>
#include SYS
#import "config.h"
int v = CFG_VERSION + AGAIN_COUNT + NEXT_PROJ + NEXT_SYS;
