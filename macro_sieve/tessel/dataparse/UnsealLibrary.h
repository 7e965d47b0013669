// The outside deciphering library "unseal.so", loaded by path and called
// through its five C functions. Loading a path that is already loaded yields
// that library; a library is never unloaded.
#pragma once

#include <cstdint>
#include <string>

namespace tessel {

// The initialisation vector of the number calls, passed by value.
struct InitVector {
    const char* gcmInitVector;
    int ivLen;
};

class UnsealLibrary {
public:
    using MallocAddrFn = void* (*)(int size);
    using GetDecodeFn = void* (*)(const char* key_file, const char* iv, int iv_len, const char* path, void* buffer);
    using NumberFn = char* (*)(const char* key_file, InitVector iv, std::uint64_t a, std::uint64_t b, void* buffer);
    using FreeSpaceFn = void (*)(void* block);

    // Throws with the loader's text when the library or a function is missing.
    static UnsealLibrary load(const std::string& path);

    MallocAddrFn MallocAddr = nullptr;
    GetDecodeFn GetDecode = nullptr;
    NumberFn GetEncodeInt = nullptr;
    NumberFn GetDecodeInt = nullptr;
    FreeSpaceFn FreeSpace = nullptr;
};

// A block of the library, released through FreeSpace when the owner leaves
// scope.
class UnsealBlock {
public:
    UnsealBlock(const UnsealLibrary& library, void* block) : library_(library), block_(block) {}
    ~UnsealBlock()
    {
        if (block_ != nullptr) {
            library_.FreeSpace(block_);
        }
    }
    UnsealBlock(const UnsealBlock&) = delete;
    UnsealBlock& operator=(const UnsealBlock&) = delete;
    void* get() const { return block_; }

private:
    const UnsealLibrary& library_;
    void* block_;
};

}  // namespace tessel
