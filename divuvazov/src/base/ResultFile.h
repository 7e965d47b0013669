/*
 * The files of a run's results are written under a hidden temporary name
 * beside their final name and renamed into place once whole, so that a run
 * that fails part way leaves no half result that could pass for a whole one.
 */
#ifndef DIVUVAZOV_RESULTFILE_H
#define DIVUVAZOV_RESULTFILE_H

#include <string>

namespace Divuvazov {

// Creates "FOLDER/.NAME.XXXXXX" for path "FOLDER/NAME" (the same file
// system, so that the rename is atomic), exclusively and close-on-exec,
// with the mode that a plain new file would get. Its descriptor, with its
// name in tempName, or -1.
int CreateTempBeside(const std::string& path, std::string& tempName);

}  // namespace Divuvazov

#endif /* DIVUVAZOV_RESULTFILE_H */
