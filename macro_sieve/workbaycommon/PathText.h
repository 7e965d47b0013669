// Path text helpers with the semantics the tool family's paths are written in:
// joining where an absolute component restarts the path, and lexical
// normalisation that folds ".", ".." and repeated or trailing slashes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace workbaycommon {

// Joins `tail` onto `head`; an absolute `tail` replaces what came before.
std::string path_join(std::string_view head, std::string_view tail);
std::string path_join(std::initializer_list<std::string_view> parts);

// Lexical normalisation: "a//b/./c/../" -> "a/b"; "" -> ".".
std::string path_normalize(std::string_view path);

bool path_is_absolute(std::string_view path);

// The folder part of a path ("a/b/c" -> "a/b", "c" -> "").
std::string path_dirname(std::string_view path);

}  // namespace workbaycommon
