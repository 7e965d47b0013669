/*
 * Keeps the reader's process-wide state and uses it to turn a sealed file into text and text into
 * rows. decode_config has to come before parse_binary, which takes the library path from it and
 * the key path and initialisation vector from set_key_and_iv. set_path stores its library path
 * separately but shares the key path and vector, so the last of the two calls decides these.
 */
#include "DataParse.h"

#include "UnsealLibrary.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/TextSplit.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

namespace tessel {

using workbaycommon::path_join;
using workbaycommon::path_normalize;

void DataParse::set_failure_report(FailureReport report)
{
    report_ = std::move(report);
}

void DataParse::print_report(const std::string& /*message*/, const std::string& error_text)
{
    std::fputs(error_text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void DataParse::report(const std::string& message, const std::string& error_text)
{
    if (report_) {
        report_(message, error_text);
    } else {
        print_report(message, error_text);
    }
}

void DataParse::set_key_and_iv(const std::string& folder)
{
    config_file_ = path_normalize(path_join(folder, CONFIG_FILE));
    try {
        gcm_iv_ = workbaycommon::read_text_file(path_join(folder, ROOT_IV));
    } catch (const std::exception& error) {
        report("Open file failed.", error.what());
    }
}

void DataParse::set_path(const std::string& folder)
{
    config_path_ = path_normalize(path_join(folder, BINARY_FILE));
    set_key_and_iv(folder);
}

void DataParse::decode_config(const std::string& folder)
{
    decode_config_path_ = path_normalize(path_join(folder, BINARY_FILE));
    set_key_and_iv(folder);
}

std::pair<std::string, std::string> DataParse::parse_binary(const std::string& file)
{
    // The stem ends at the first "." of the last path component; a name without one is kept whole.
    const size_t slash = file.rfind('/');
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string stem = base.substr(0, base.find('.'));

    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        throw workbaycommon::OsError(errno, file);
    }
    // MallocAddr takes an int, so the limit has to be checked before the cast below.
    if (st.st_size > INT_MAX) {
        throw std::runtime_error("The data file is too large: '" + file + "'");
    }
    if (decode_config_path_.empty()) {
        throw std::runtime_error("The data-file reader has no library: decode_config was not called.");
    }
    if (!gcm_iv_) {
        throw std::runtime_error("The initialisation vector was not read.");
    }
    // Must be declared before the two blocks: they hold a reference to it and call its FreeSpace
    // when they are destroyed, which happens in reverse order.
    const UnsealLibrary library = UnsealLibrary::load(decode_config_path_);
    UnsealBlock buffer(library, library.MallocAddr(static_cast<int>(st.st_size)));
    UnsealBlock result(library, library.GetDecode(config_file_.c_str(), gcm_iv_->c_str(), GCM_IV_LEN, file.c_str(),
                                                  buffer.get()));
    if (result.get() == nullptr) {
        throw std::runtime_error("The data file cannot be deciphered: '" + file + "'");
    }
    // The text is copied up to its first zero byte while the block is still held; the blocks are
    // released only after the return value has been built.
    return {std::string(static_cast<const char*>(result.get())), std::move(stem)};
}

std::vector<std::vector<std::string>> DataParse::str_to_list(const std::string& text)
{
    std::vector<std::string> lines = workbaycommon::split_text(text, '\n');
    // Text that ends in a line feed splits into one extra empty piece. Just one is removed, so
    // "a,b\nc\n" gives two rows, while further blank lines at the end still produce rows.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(lines.size());
    for (const std::string& line : lines) {
        rows.push_back(workbaycommon::split_text(line, ','));
    }
    return rows;
}

void DataParse::reset_state()
{
    config_path_.clear();
    decode_config_path_.clear();
    config_file_.clear();
    gcm_iv_.reset();
    // With the installed report gone, failures go to print_report until set_failure_report is
    // called again.
    report_ = nullptr;
}

}  // namespace tessel
