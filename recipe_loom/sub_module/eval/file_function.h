/*
 * file (FuncFile): '$(file >NAME,text)' writes, '$(file >>NAME,text)'
 * appends (the text and a line end), '$(file <NAME)' gives the file's
 * content. A relative name is taken against the run's work folder. A bad
 * operation, a missing name or extra arguments to "<" end the run with
 * make's message ('Makefile:3: *** file: missing filename.  Stop.'); a
 * file or folder that does not exist is logged and gives the empty value;
 * a file that exists but cannot be opened ends the run.
 */
#ifndef RECIPE_LOOM_EVAL_FILE_FUNCTION_H
#define RECIPE_LOOM_EVAL_FILE_FUNCTION_H

#include "eval/function.h"

namespace recipe_loom {

// File operators.
inline constexpr std::string_view kFileAppend = ">>";
inline constexpr std::string_view kFileWrite = ">";
inline constexpr std::string_view kFileRead = "<";

class FuncFile : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;

private:
    void write_file(const std::string& path, bool append);
    void read_file(const std::string& path, std::string& out);
};

}  // namespace recipe_loom

#endif
