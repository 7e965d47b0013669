/*
 * Response files and the splitting of their text into words (see
 * zul_response_file.h).
 */
#include "parse/zul_response_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "util/zul_bytes.h"
#include "util/zul_text.h"
#include "util/zul_text_list.h"

namespace {

/* How many response files deep an expansion goes; a file that names itself
 * stops there. */
constexpr int kMaxResponseDepth = 16;

// Spells out the set instead of calling isspace, so the current locale cannot change where words
// end. The terminator is not in the set, so the loop that skips blanks stops at the end of the
// text.
bool is_word_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/* Reads up to size bytes of fd; the number read, or -1. */
ssize_t read_all(int fd, char* buffer, size_t size)
{
    // read may deliver less than was asked for or be interrupted by a signal, so the loop goes on
    // until the buffer is full or the file ends. A result smaller than size therefore means an
    // early end of file, not an error.
    size_t filled = 0;
    while (filled < size) {
        ssize_t got = read(fd, buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

/* The file named by a response-file argument: the text after "@" or after
 * "--via=", or null for any other argument. */
const char* response_file_name(const char* arg)
{
    if (arg[0] == '@') {
        return arg + 1;
    }
    if (zul_starts_with(arg, "--via=")) {
        return arg + 6;
    }
    return nullptr;
}

/* Appends arg to list, or the words of the file it names; expanded is set
 * when a file was read. False without memory. */
bool expand_into(ZulTextList& list, const char* arg, int depth, bool* expanded)
{
    const char* name = response_file_name(arg);
    // The depth is 0 for an argument of the command line and grows by one per nested file. At
    // depth 16 a word such as @more is kept as it stands, which ends the recursion of a file that
    // names itself.
    if (name == nullptr || depth >= kMaxResponseDepth) {
        return list.append(arg);
    }
    // A relative name is looked up from the current directory of the process, also when it stands
    // inside another response file. A bare "@" gives an empty name, which yields no content and so
    // drops the argument.
    char* content = zul_get_file_content(name);
    if (content == nullptr) {
        return true;  // an unreadable file drops its argument
    }
    int count = 0;
    char** words = zul_buildargv(content, &count);
    free(content);
    if (words == nullptr) {
        return true;
    }
    *expanded = true;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        ok = expand_into(list, words[i], depth + 1, expanded);
    }
    zul_free_argv(words);
    return ok;
}

}  // namespace

extern "C" char* zul_get_file_content(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        zul_log("open patch file failed, function %s line %d\n", "zul_get_file_content", __LINE__);
        return nullptr;
    }
    struct stat st;
    // The check is made on the open descriptor, so it describes the very file that is read next.
    // Files that report a size of 0, as those under /proc do, are refused here too.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return nullptr;
    }
    size_t size = static_cast<size_t>(st.st_size);
    char* content = static_cast<char*>(malloc(size + 1));
    if (content == nullptr) {
        close(fd);
        return nullptr;
    }
    ssize_t got = read_all(fd, content, size);
    close(fd);
    // A file that shrank after fstat gives fewer bytes; its partial text is discarded rather than
    // split into words.
    if (got != static_cast<ssize_t>(size)) {
        zul_log("read patch file failed, function %s line %d\n", "zul_get_file_content", __LINE__);
        free(content);
        return nullptr;
    }
    content[size] = '\0';
    return content;
}

extern "C" char** zul_buildargv(const char* text, int* count)
{
    if (count != nullptr) {
        *count = 0;
    }
    if (text == nullptr) {
        return nullptr;
    }
    ZulTextList words;
    ZulBytes word;
    const char* p = text;
    for (;;) {
        while (is_word_space(*p)) {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        word.clear();
        // Holds the character that closes the current quote, or '\0' outside quotes. The other
        // kind of quote is then plain text: "it's" gives it's, and a"b c"d gives the one word ab
        // cd.
        char quote = '\0';
        bool ok = true;
        for (; *p != '\0'; ++p) {
            char c = *p;
            if (c == '\\') {
                if (p[1] == '\0') {
                    break;
                }
                ok = ok && word.append(++p, 1);
            } else if (quote != '\0') {
                if (c == quote) {
                    quote = '\0';
                } else {
                    ok = ok && word.append(&c, 1);
                }
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (is_word_space(c)) {
                break;
            } else {
                ok = ok && word.append(&c, 1);
            }
        }
        // A word such as '' has no bytes but still counts, so it is added as an empty string.
        const char* bytes = word.size() > 0 ? reinterpret_cast<const char*>(word.data()) : "";
        if (!ok || !words.append(bytes, word.size())) {
            return nullptr;
        }
    }
    if (count != nullptr) {
        *count = static_cast<int>(words.count());
    }
    return words.release();
}

extern "C" char** zul_expand_argv(int argc, char** argv, int* new_count)
{
    if (new_count != nullptr) {
        *new_count = argc;
    }
    if (argc <= 1 || argv == nullptr) {
        return argv;
    }
    // Looks for a response file first, so that the usual command line is returned without any
    // copying.
    bool any = false;
    for (int i = 1; i < argc && !any; ++i) {
        any = argv[i] != nullptr && response_file_name(argv[i]) != nullptr;
    }
    if (!any) {
        return argv;
    }
    ZulTextList list;
    bool expanded = false;
    // The program name is copied as it is, even if it begins with "@".
    bool ok = argv[0] != nullptr && list.append(argv[0]);
    for (int i = 1; i < argc && ok; ++i) {
        ok = argv[i] != nullptr && expand_into(list, argv[i], 0, &expanded);
    }
    // Falls back to the caller's vector, with new_count still argc from the start. This also
    // happens when the only response file could not be read, so its argument then remains in the
    // result.
    if (!ok || !expanded) {
        return argv;
    }
    if (new_count != nullptr) {
        *new_count = static_cast<int>(list.count());
    }
    return list.release();
}

ZulExpandedArgs::ZulExpandedArgs(int argc, char** argv) : argc_(argc), argv_(argv), expanded_(false)
{
    int count = argc;
    char** vector = zul_expand_argv(argc, argv, &count);
    // A pointer other than argv can only be a new vector, so this comparison decides ownership.
    // The given vector is borrowed and must outlive the object.
    if (vector != argv) {
        argv_ = vector;
        argc_ = count;
        expanded_ = true;
    }
}

ZulExpandedArgs::~ZulExpandedArgs()
{
    if (expanded_) {
        zul_free_argv(argv_);
    }
}
