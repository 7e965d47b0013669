_Pragma("GCC __x86_64__ \"x\"")
#pragma GCC
