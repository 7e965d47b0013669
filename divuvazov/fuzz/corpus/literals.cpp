// Covers character, prefixed string, raw string and number literals, digit separators included, in
// text and in #if.
char a = 'a'; char b = '\n'; int mc = 'ab'; wchar_t w = L'x';
const char* s = "esc\"aped\\" u8"utf8" u"u16" U"u32" L"wide";
auto r = R"delim(raw \ " ) string
with new line)delim";
auto r2 = u8R"(x)";
int n = 0x1fULL + 017 + 0b101 + 1'000'000 + 1.5e+3f + 0x1.8p3 + .5;
#if 'a' == 97 && 0x10 == 16 && 1'0 == 10
int ok;
#endif
