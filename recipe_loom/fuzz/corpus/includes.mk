include inc/common.mk
-include missing.mk
sinclude sub/*.mk
include $(INC_DIRS)/common.mk
L := $(MAKEFILE_LIST)
all: part
