// The data-file reader: turns the tool's sealed data files (".bz2.cipher")
// into plain text through the outside library "config/unseal.so" of a tool
// folder, with the key file and the initialisation-vector text beside it,
// and splits such texts into rows.
//
// Compiled into two programs, which differ only in how a failure to read
// the initialisation-vector file is reported: each installs its report
// (macro_sieve: an ERROR line "Open file failed." in the tool log; the
// makefile interpreter: the error's text on standard output). The library
// target tessel_dataparse holds set_path, decode_config, parse_binary and
// str_to_list; encode_str, decode_str and str_to_dict are macro_sieve's own
// (DataParseTool.cpp).
//
// The class state is process-wide, as every later call of the process uses
// the folder of the last path call; reset_state() clears it for tests.
#pragma once

#include "InstallLayout.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

class DataParse {
public:
    static constexpr const char* BINARY_FILE = sw_layout::kUnsealLib;
    static constexpr const char* ROOT_IV = sw_layout::kUnsealIv;
    static constexpr const char* CONFIG_FILE = sw_layout::kUnsealKey;
    static constexpr int GCM_IV_LEN = 12;
    static constexpr int CONTENT_SIZE = 1024;
    static constexpr int ENDE_SIZE = 16;

    // How a failure is reported: the program's message and the error's text.
    using FailureReport = std::function<void(const std::string& message, const std::string& error_text)>;
    // Installs the program's report; an empty function restores the default,
    // which prints the error's text and a line feed on standard output.
    static void set_failure_report(FailureReport report);
    static void print_report(const std::string& message, const std::string& error_text);

    // Library path for the number calls (set_path) or for parse_binary
    // (decode_config), the key file and the IV text of `folder`. An IV file
    // that cannot be read is reported and keeps the IV text as it was.
    static void set_path(const std::string& folder);
    static void decode_config(const std::string& folder);

    // (plain text, stem): "make_shell.csv.bz2.cipher" has the stem
    // "make_shell". Throws when decode_config has not set the reader up, the
    // file or the library is missing, or the file does not open.
    static std::pair<std::string, std::string> parse_binary(const std::string& file);

    // Lines (one trailing empty line dropped) split at every ",".
    static std::vector<std::vector<std::string>> str_to_list(const std::string& text);

    // The pair (a, b) enciphered as the text of two hexadecimal words, and
    // back. Throw when the library, the key or the text do not fit.
    static std::string encode_str(std::uint64_t a, std::uint64_t b);
    static std::pair<std::uint64_t, std::uint64_t> decode_str(const std::string& cipher);

    // "key:value" lines; a line without ":" is reported as "Get dict value
    // failed." and skipped; later keys win.
    static std::map<std::string, std::string> str_to_dict(const std::string& text);

    static const std::string& config_path() { return config_path_; }
    static const std::string& decode_config_path() { return decode_config_path_; }
    static const std::string& config_file() { return config_file_; }
    static const std::optional<std::string>& gcm_iv() { return gcm_iv_; }

    static void reset_state();

private:
    static void set_key_and_iv(const std::string& folder);
    static void report(const std::string& message, const std::string& error_text);

    static inline std::string config_path_;
    static inline std::string decode_config_path_;
    static inline std::string config_file_;
    static inline std::optional<std::string> gcm_iv_;
    static inline FailureReport report_;
};

}  // namespace tessel
