/*
 * A test buffer that sits right in front of an inaccessible page and behind
 * a band of guard bytes, so that a write past its end faults at once and a
 * write in front of it shows up as a changed guard byte.
 */
#ifndef BOUNDED_TESTS_GUARDED_BUFFER_H
#define BOUNDED_TESTS_GUARDED_BUFFER_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

class GuardedBuffer {
public:
    static constexpr unsigned char kGuardByte = 0xA5;
    static constexpr unsigned char kFreshByte = 0x5A;

    /* size bytes, ending exactly at the protected page. */
    explicit GuardedBuffer(size_t size) : size_(size)
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        dataPages_ = (size + kFrontBand + page_ - 1) / page_;
        mapLen_ = (dataPages_ + 1) * page_;
        void* map = mmap(nullptr, mapLen_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            throw std::runtime_error("mmap failed");
        }
        map_ = static_cast<unsigned char*>(map);
        if (mprotect(map_ + dataPages_ * page_, page_, PROT_NONE) != 0) {
            throw std::runtime_error("mprotect failed");
        }
        data_ = map_ + dataPages_ * page_ - size;
        std::memset(map_, kGuardByte, dataPages_ * page_ - size);
        std::memset(data_, kFreshByte, size);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    ~GuardedBuffer() { munmap(map_, mapLen_); }

    unsigned char* data() { return data_; }
    char* chars() { return reinterpret_cast<char*>(data_); }
    wchar_t* wide() { return reinterpret_cast<wchar_t*>(data_); }
    size_t size() const { return size_; }

    /* No byte in front of the buffer was written. */
    bool FrontIntact() const
    {
        for (const unsigned char* p = map_; p < data_; ++p) {
            if (*p != kGuardByte) {
                return false;
            }
        }
        return true;
    }

    bool AllBytesAre(unsigned char value) const
    {
        for (size_t i = 0; i < size_; ++i) {
            if (data_[i] != value) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr size_t kFrontBand = 64;
    size_t size_;
    size_t page_ = 0;
    size_t dataPages_ = 0;
    size_t mapLen_ = 0;
    unsigned char* map_ = nullptr;
    unsigned char* data_ = nullptr;
};

#endif /* BOUNDED_TESTS_GUARDED_BUFFER_H */
