/*
 * Writing one numbered JSON file of the export: the folder is made with
 * its parents when missing; the file's number is one past the highest
 * number in use for that file name, and it is claimed by creating the file
 * exclusively (never through a symbolic link), moving on to the next number
 * while another process holds it, so that two processes exporting the same
 * makefile at once never write one file. A file that cannot be written
 * whole is removed.
 */
#ifndef RECIPE_LOOM_EXPORT_JSON_OUTPUT_FILE_H
#define RECIPE_LOOM_EXPORT_JSON_OUTPUT_FILE_H

#include <functional>
#include <string>
#include <string_view>

namespace recipe_loom {

// Creates the folder and its missing parents; throws MakeError on failure.
void make_folders(const std::string& folder);

// The highest N among the folder's files named exactly name, N, ".output.json"; 0 when none.
unsigned long highest_output_number(const std::string& folder, std::string_view name);

// Writes the text (json_writer.h) into 'folder/<name>N.output.json' (mode
// 0640 before the umask) and returns the file's path. Throws MakeError
// when it cannot.
std::string write_numbered_json(const std::string& folder, std::string_view name, const std::string& text);

// The same with the text made while it is written: produce gets a sink
// that writes each piece to the claimed file (and throws MakeError when it
// cannot). Whatever produce throws removes the file and goes on up.
using JsonPieceSink = std::function<void(std::string_view)>;
std::string write_numbered_json(const std::string& folder, std::string_view name,
                                const std::function<void(const JsonPieceSink&)>& produce);

}  // namespace recipe_loom

#endif
