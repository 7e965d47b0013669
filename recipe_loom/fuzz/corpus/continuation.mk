SRC = a.c \
      b.c \\
OTHER = c.c
all:
	echo one \
		two
# comment inside the recipe
	echo three

	echo four; \
	echo five
x: ; echo hi # not a comment
y: a\:b c\#d
