/*
 * Response files: arguments of the form @FILE (and --via=FILE, the ARM
 * tools' spelling) stand for the words written in FILE.
 *
 * The words are split as the GNU tools split them (the compiler, the
 * binutils and the linker all read response files the same way), so the
 * trace sees the arguments the tool itself sees:
 *  - blanks, tabs, line feeds and carriage returns separate words;
 *  - single and double quotes group, anywhere in a word, and are removed;
 *    an unterminated quote runs to the end of the text;
 *  - a backslash takes the next character literally (also inside quotes),
 *    so "a\ b" is one word;
 *  - '' is an empty word;
 *  - a word that is itself @FILE is expanded in turn (up to 16 files deep).
 * No shell is involved: nothing is expanded but the response files.
 */
#ifndef ZUL_PARSE_RESPONSE_FILE_H
#define ZUL_PARSE_RESPONSE_FILE_H

extern "C" {
/* The whole content of a regular file followed by a terminator, in new
 * memory; null for an empty or unreadable file. */
char* zul_get_file_content(const char* path);

/* The words of text as a null-terminated list (free with zul_free_argv)
 * and their number through count; null when there are none. */
char** zul_buildargv(const char* text, int* count);

/* The argument vector with every response file replaced by its words (a
 * file that cannot be read, or holds no words, drops its argument), and its
 * count through new_count. When no file was expanded, argv itself is
 * returned and new_count is argc. A new vector is freed with
 * zul_free_argv. */
char** zul_expand_argv(int argc, char** argv, int* new_count);
}

/* The arguments a parser works on: the given vector, or its expansion when
 * it named response files. The expansion is freed with the object. The
 * command itself is recorded once, with the words the program received. */
class ZulExpandedArgs {
public:
    ZulExpandedArgs(int argc, char** argv);
    ~ZulExpandedArgs();
    ZulExpandedArgs(const ZulExpandedArgs&) = delete;
    ZulExpandedArgs& operator=(const ZulExpandedArgs&) = delete;

    int argc() const { return argc_; }
    char** argv() const { return argv_; }
    bool expanded() const { return expanded_; }

private:
    int argc_;
    char** argv_;
    bool expanded_;
};

#endif
