%.o a.o: x
