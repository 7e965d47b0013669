/*
 * Gives a test its own folder under /tmp, deleted with everything in it when the object goes.
 * Write, MakeDir and Link take names relative to that folder, create missing parents and return
 * the full path.
 */
#include "TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/divuvazov_test_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root = fs::canonical(tmpl).string();
}

TempTree::~TempTree()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(root, ec);
}

std::string TempTree::Write(const std::string& rel, const std::string& bytes) const
{
    std::string path = Path(rel);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::string TempTree::MakeDir(const std::string& rel) const
{
    std::string path = Path(rel);
    fs::create_directories(path);
    return path;
}

std::string TempTree::Link(const std::string& target, const std::string& rel) const
{
    std::string path = Path(rel);
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink(target, path);
    return path;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
