#define foo foo
#define bar baz
#define baz bar
foo bar baz
#define EMPTY
#define LPAREN (
#define F(x) [x]
F EMPTY (1) F LPAREN 2)
