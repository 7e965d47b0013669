/*
 * The file-name functions: dir, notdir, suffix, basename, addsuffix,
 * addprefix, join, wildcard, realpath and abspath. Relative names are taken
 * against the run's work folder.
 */
#ifndef RECIPE_LOOM_EVAL_FILE_NAME_FUNCTIONS_H
#define RECIPE_LOOM_EVAL_FILE_NAME_FUNCTIONS_H

#include "eval/function.h"

namespace recipe_loom {

// Each blank word's folder part and "/" ("./" without one; a root folder
// stays "/" and gains another).
class FuncDir : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncNotDir : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Each word's extension, from the last "." of its last path part (a
// leading "." starts none); a word without one gives nothing, as in make.
class FuncSuffix : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncBaseName : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncAddSuffix : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncAddPrefix : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncJoin : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Each blank word's matching files, sorted, under the pattern's folder
// part as written.
class FuncWildCard : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Each existing blank word's absolute, normalised path (links not resolved).
class FuncRealPath : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Each white-space word's absolute, normalised path.
class FuncAbsPath : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

}  // namespace recipe_loom

#endif
