OBJS = main.o util.o
all: prog | out
prog: $(OBJS)
	$(CC) $^ -o $@
$(OBJS): %.o: src/%.c
	$(CC) -c $< -o $@
clean::
	rm -f *.o
clean:: ; rm -f prog
out: ; mkdir -p $@
%.x: %.y
	cp $< $@
%.y: %.z
	cp $< $@
%:: %.in
	cat $< > $@
