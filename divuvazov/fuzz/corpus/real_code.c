#define HAVE_FEATURE defined(FEATURE_X)
#if HAVE_FEATURE || !HAVE_FEATURE
int feature;
#endif
#define S(x) #x
#define MSG(x) _Pragma(S(message(x)))
MSG("m")
#define BB(x) [x]
#define AA BB(
AA 1) 2)
#define Z() 0
#define list ( )
#define F(x) x
F(Z list)
int a = F(1
#ifdef FEATURE_X
+ 2
#endif
);
#define HASH #
HASH define NOT_A_DIRECTIVE 1
#if 0
#define "not a name"
#else LABEL
int v = 'abcde';
#endif LABEL
#if 1 || 1 / 0
#elif
#endif
#define LIMIT 1
#define LIMIT 2
#define JOINED a \  
  b
#if __has_include("config.h") && !__has_include(<none.h>)
int has_config;
#endif
