#def\
ine SPL\
ICED 1 + \
2
int s = SPLICED;
/* block \
comment */ // line \
comment continued
"str\
ing";
#if SPL\
ICED
int taken;
#endif
??=define TRI 1
