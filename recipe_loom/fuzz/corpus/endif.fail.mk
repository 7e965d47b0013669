ifeq (1,1)
A = 1
endif extra
