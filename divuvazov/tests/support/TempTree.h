/*
 * A scratch folder for tests that need files on disk; removed at the end.
 */
#ifndef DIVUVAZOV_TESTS_TEMPTREE_H
#define DIVUVAZOV_TESTS_TEMPTREE_H

#include <string>

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Canonical path of the scratch folder.
    const std::string& Root() const { return root; }
    // Path of rel inside the folder.
    std::string Path(const std::string& rel) const { return root + "/" + rel; }
    // Writes a file (making its folders); returns its path.
    std::string Write(const std::string& rel, const std::string& bytes) const;
    std::string MakeDir(const std::string& rel) const;
    std::string Link(const std::string& target, const std::string& rel) const;

private:
    std::string root;
};

// The whole content of a file, or "<missing>".
std::string ReadWholeFile(const std::string& path);

#endif
