#include "DivuvazovLog.h"

int g_logId = -1;
