/*
 * The C interface of divuvazov: a caller creates a subject for one source
 * file, hands over the settings, runs Process once, may read the two result
 * texts and frees the subject.
 *
 * Strings are NUL-terminated byte strings; arrays are arrays of string
 * pointers with an int count (0 or less: empty). The texts that the getters
 * return belong to the subject. No function throws; failures are logged and
 * the function returns (Process: -1).
 */
#ifndef DIVUVAZOV_DIVUVAZOVINTERFACE_H
#define DIVUVAZOV_DIVUVAZOVINTERFACE_H

#ifdef __cplusplus
extern "C" {
#endif

#define DIVUVAZOV_API __attribute__((visibility("default")))

DIVUVAZOV_API void* CreateDivuvazovSubject(const char* logCfgPath);
DIVUVAZOV_API void FreeDivuvazovSubject(void* subject);
DIVUVAZOV_API void SetSrcFileName(void* subject, const char* path);
DIVUVAZOV_API void SetOutputPath(void* subject, const char* dir);
DIVUVAZOV_API void SetOutputFileName(void* subject, const char* name);
DIVUVAZOV_API void SetOutputJsonFileName(void* subject, const char* name);
DIVUVAZOV_API void SetWhiteList(void* subject, const char** names, int count, const char* platform);
DIVUVAZOV_API void SetSysIncludePaths(void* subject, const char** dirs, int count);
DIVUVAZOV_API void SetProjIncludePaths(void* subject, const char** dirs, int count);
DIVUVAZOV_API void SetPreDefineMacros(void* subject, const char** defs, int count);
DIVUVAZOV_API void SetGccFormat(void* subject);
DIVUVAZOV_API int Process(void* subject);
DIVUVAZOV_API const char* GetIncludeFiles(void* subject);
DIVUVAZOV_API const char* GetMacroDefines(void* subject);

#ifdef __cplusplus
}
#endif

#endif /* DIVUVAZOV_DIVUVAZOVINTERFACE_H */
