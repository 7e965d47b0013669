// The caller's side of macro_sieve in the tool's analysis service: prepares
// the user's copy of divuvazov and macro_sieve, writes the parameter file,
// starts the run through the change-user launcher, and reads the ".json"
// and ".i" results back into block lists and code segments.
//
// Every source gets an output folder of its own that keeps the source's
// extension ("x/a.c" and "x/a.cpp" never share results), and the earlier
// results of every source are removed before a run starts, so a result that
// is there after the run is the run's own.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

// Platform codes of the results' "archType" and "elseType" lists.
enum PlatformCode { X86 = 1, ARM = 2, OTHERS = 4 };

// What the analysis service hands to do_exclude_divuvazov.
struct DivuvazovTask {
    struct SourceParams {
        std::string source;
        std::vector<std::string> include_path;
        std::vector<std::string> macro_define;
    };
    std::string divuvazov_user_path;  // where the user's copy of divuvazov goes
    std::string worker;               // the account the run goes under
    std::vector<SourceParams> previson_params;
    std::map<std::string, std::string> outpath_dict;  // filled: source -> output folder
    std::string work_temp_dir;                        // the scan type
};

// One platform-related block of a file: [start, end, remind, insert line].
struct MacroBlock {
    long long start_line;
    long long end_line;
    bool remind;
    long long insert_line;
    bool operator==(const MacroBlock&) const = default;
};

// One stretch of a ".i" text that comes from a file of interest.
struct CodeSegment {
    std::string filepath;
    long long start_line;
    std::vector<std::vector<std::string>> block_match;  // per match: its groups, or the whole match
    std::string contents;
};

class DivuvazovParser {
public:
    static constexpr const char* divuvazov = "divuvazov";
    static constexpr const char* program_name = "macro_sieve";
    static constexpr const char* parameter_file_name = "divuvazov_arguments.json";

    // `out_path` empty: the tool's temporary preprocessing folder.
    explicit DivuvazovParser(std::string user_name, std::string out_path = "");

    static void copy_divuvazov_dependency(const std::string& divuvazov_user_path);
    // <output folder>/<source base name without its last extension>.i / .json
    static std::string get_i_file(const std::string& out_folder, const std::string& source);
    static std::string get_json_file(const std::string& out_folder, const std::string& source);
    // Replaces the file whole (mode 0600) with the compact JSON text.
    static void write_json_file(const std::string& file, const nlohmann::ordered_json& content);
    static std::vector<std::string> get_previous_content(const std::vector<std::string>& lines,
                                                         std::vector<std::string> collected, size_t start,
                                                         size_t end);
    static bool _is_reminded(const std::vector<int>& codes);
    // 0 when both results of the source are there, else -1 (always for an
    // empty folder).
    static int get_divuvazov_return_code(const std::string& out_folder, const std::string& source);

    // The segments of a ".i" text that come from the files of interest, each
    // with the matches of the expression in it (see SegmentPattern.h: a bad
    // expression or a match beyond the matcher's limits throws a
    // std::regex_error that names it).
    std::vector<CodeSegment> get_code_segment(const std::string& text, const std::string& expression,
                                              std::regex::flag_type flags,
                                              const std::vector<std::string>& files_of_interest) const;
    std::vector<std::string> get_divuvazov_parameters(const std::string& worker,
                                                      const std::string& divuvazov_user_path,
                                                      const std::string& scan_type) const;
    std::map<std::string, std::vector<MacroBlock>> preprocess_for_macro(
        const nlohmann::json& block_list_in_file, const std::vector<std::string>& files_of_interest);
    const std::map<std::string, std::vector<std::pair<long long, long long>>>& get_filter_range() const
    {
        return _filter_range;
    }
    void preprocess_clear() const;
    void do_exclude_divuvazov(DivuvazovTask& task) const;

    // The output folder of a source: the output root joined with the source
    // path less the leading "<workspace>/<scan type>", extension kept, both
    // resolved lexically. Throws when the folder would lie outside the root;
    // do_exclude_divuvazov then leaves the source out of the run and records
    // an empty folder for it, which get_divuvazov_return_code reads as -1.
    std::string output_folder(const std::string& workspace, const std::string& scan_type,
                              const std::string& source) const;
    const std::string& out_path() const { return out_path_; }

private:
    std::string workspace() const;
    // Removes the earlier results of every source; throws when one stays.
    void remove_earlier_results(const DivuvazovTask& task) const;

    std::string user_name_;
    std::string out_path_;
    std::map<std::string, std::vector<std::pair<long long, long long>>> _filter_range;
};

}  // namespace tessel
