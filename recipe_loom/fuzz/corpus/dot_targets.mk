.PHONY: all clean
.SUFFIXES:
.SUFFIXES: .c .o .q
.q.o:
	conv $< $@
.DEFAULT:
	echo default $@
.SECONDEXPANSION:
all: $$(DEPS) libdemo.a(a.o) -lm
DEPS = src/main.c
.DEFAULT_GOAL := all
vpath %.c src
vpath %.h src inc
vpath %.c
VPATH = src:inc
GPATH = src
.LIBPATTERNS = lib%.a
.EXPORT_ALL_VARIABLES:
foo: CFLAGS += -include cfg.h
foo: export V = 1
%.o: private P = p
