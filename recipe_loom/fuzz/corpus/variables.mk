A = 1
B := $(A) two
C ?= three
C += four
override D = d
export E = e
unexport F
X != echo hi
N = CF
$(N)LAGS = -O
define BODY
line $(A)
define INNER
inner
endef
endef
define S :=
$(B)
endef
undefine C
ifeq ($(A),1)
G = yes
else ifneq "$(B)" "a b"
G = no
else
G = other
endif
ifdef A # note
H = $$x
endif
ifndef Z
I = \#hash
endif
