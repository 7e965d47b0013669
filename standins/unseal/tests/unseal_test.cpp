// unseal.so loaded by path as the data-file reader loads it, over files made
// by the seal command: texts come back byte for byte; a wrong key or IV
// text, any changed byte and any cut give NULL; every file gets a nonce of
// its own; the number calls invert each other; --new-key keeps what exists.
#include "unseal/unseal.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
// Exercises the library and the seal command together, each through its public entrance: functions
// looked up with dlsym, and a spawned process judged by its exit status. The fixture makes a fresh
// folder with its own key and IV files, its seal method produces sealed files there, and its open
// method passes them to GetDecode and turns NULL into nullopt. The tests then alter files, keys or
// arguments and compare what comes back.
extern char** environ;

namespace {

// The pointer types are taken from the header's declarations, so the casts after dlsym follow any
// change of signature.
struct Api {
    decltype(&MallocAddr) malloc_addr;
    decltype(&GetDecode) get_decode;
    decltype(&GetEncodeInt) get_encode_int;
    decltype(&GetDecodeInt) get_decode_int;
    decltype(&FreeSpace) free_space;
};

const Api& api()
{
    // The static makes loading happen once, on first use. The handle is never closed, so the
    // pointers stay valid until the process ends.
    static Api loaded = [] {
        void* handle = ::dlopen(UNSEAL_SO, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            throw std::runtime_error(::dlerror());
        }
        Api a{};
        a.malloc_addr = reinterpret_cast<decltype(a.malloc_addr)>(::dlsym(handle, "MallocAddr"));
        a.get_decode = reinterpret_cast<decltype(a.get_decode)>(::dlsym(handle, "GetDecode"));
        a.get_encode_int = reinterpret_cast<decltype(a.get_encode_int)>(::dlsym(handle, "GetEncodeInt"));
        a.get_decode_int = reinterpret_cast<decltype(a.get_decode_int)>(::dlsym(handle, "GetDecodeInt"));
        a.free_space = reinterpret_cast<decltype(a.free_space)>(::dlsym(handle, "FreeSpace"));
        return a;
    }();
    return loaded;
}

// Runs the seal command and waits for it. A failed spawn or an end by signal gives -1, which
// cannot be confused with the command's own statuses 0, 1 and 2.
int run_seal(const std::vector<std::string>& args)
{
    std::vector<std::string> texts{SEAL_BIN};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The loop takes references because argv points into the strings of texts; pointers into
    // copies would dangle by the time of the spawn.
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, SEAL_BIN, nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void spill(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

class Sealed : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char pattern[] = "/tmp/unseal_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        key_ = dir_ + "/key";
        iv_ = dir_ + "/iv.txt";
        ASSERT_EQ(run_seal({"--new-key", key_, iv_}), 0);
        iv_text_ = slurp(iv_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Seals `text` with the test's key and IV into a new file.
    std::string seal(const std::string& text, const std::string& name = "data.bz2.cipher")
    {
        spill(dir_ + "/plain", text);
        std::string out = dir_ + "/" + name;
        // EXPECT is used because a fatal ASSERT can only return from a void function.
        EXPECT_EQ(run_seal({key_, iv_, dir_ + "/plain", out}), 0);
        return out;
    }

    // The text GetDecode returns, or nullopt for NULL.
    std::optional<std::string> open(const std::string& file, const std::string& key = "", const std::string& iv = "",
                                    int iv_len = 12)
    {
        // The error_code overload keeps a missing file from throwing, so the call still reaches
        // GetDecode and its own NULL is what gets tested.
        std::error_code no_size;
        auto size = fs::file_size(file, no_size);
        void* buffer = api().malloc_addr(no_size ? 16 : static_cast<int>(size));
        void* text = api().get_decode((key.empty() ? key_ : key).c_str(), (iv.empty() ? iv_text_ : iv).c_str(),
                                      iv_len, file.c_str(), buffer);
        // The text must be in a block of its own, since the buffer is freed before the text is
        // read.
        EXPECT_NE(text, buffer);
        api().free_space(buffer);
        if (text == nullptr) {
            return std::nullopt;
        }
        // The text is read up to its first NUL, so this helper suits only texts that hold none.
        std::string plain(static_cast<const char*>(text));
        api().free_space(text);
        return plain;
    }

    std::string dir_, key_, iv_, iv_text_;
};

TEST_F(Sealed, TextsOfAnySizeComeBackWhole)
{
    std::string big;
    // Over 3 MiB spans several of bzip2's 900 kB blocks. The multiplication scatters the row
    // numbers: 0, 7919, 15838 and so on.
    for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) {
        big += "row " + std::to_string(i * 7919 % 100003) + ",$(shell uname -m),aarch64\n";
    }
    // The empty text must come back as an empty string; a NULL would become nullopt and compare
    // unequal.
    for (const std::string& text : {std::string(), std::string("x"), std::string("k:v\nc\n"), big}) {
        EXPECT_EQ(open(seal(text)), text) << text.size() << " bytes";
    }
}

TEST_F(Sealed, WrongKeyWrongIvChangedOrCutFilesGiveNull)
{
    const std::string file = seal("make_shell rows\n");
    const std::string sealed = slurp(file);
    // Shows that the file opens untouched; otherwise the refusals below could pass for an
    // unrelated reason.
    ASSERT_TRUE(open(file));

    const std::string other_key = dir_ + "/other.key";
    const std::string other_iv = dir_ + "/other.iv";
    ASSERT_EQ(run_seal({"--new-key", other_key, other_iv}), 0);
    EXPECT_FALSE(open(file, other_key)) << "another key";
    EXPECT_FALSE(open(file, "", slurp(other_iv))) << "another IV text";
    EXPECT_FALSE(open(file, "", iv_text_ + "\n")) << "the IV text with a line feed more";
    EXPECT_FALSE(open(file, "", "", 16)) << "an IV length other than 12";
    EXPECT_FALSE(open(file, dir_ + "/missing.key"));
    spill(dir_ + "/short.key", "0123456789");
    EXPECT_FALSE(open(file, dir_ + "/short.key"));

    // One flipped bit anywhere: magic, nonce, cipher text, tag.
    for (size_t at : {size_t{0}, size_t{9}, size_t{25}, sealed.size() / 2, sealed.size() - 1}) {
        // Starting from the original bytes each time keeps the damage to exactly one bit.
        std::string changed = sealed;
        changed[at] ^= 0x01;
        spill(file, changed);
        EXPECT_FALSE(open(file)) << "bit flipped at " << at;
    }
    // The first three lengths are under the 36 bytes of magic, nonce and tag, so they fail the
    // size test. The other two are long enough, but their last 16 bytes are no longer the real
    // tag.
    for (size_t keep : {size_t{0}, size_t{8}, size_t{20}, sealed.size() - 16, sealed.size() - 1}) {
        spill(file, sealed.substr(0, keep));
        EXPECT_FALSE(open(file)) << "cut to " << keep << " bytes";
    }
    spill(file, sealed + "x");
    EXPECT_FALSE(open(file)) << "a byte appended";
    EXPECT_FALSE(open(dir_ + "/missing.bz2.cipher"));
    EXPECT_FALSE(open(dir_)) << "a folder";
}

TEST_F(Sealed, EveryFileGetsANonceOfItsOwn)
{
    const std::string first = slurp(seal("same text", "a.bz2.cipher"));
    const std::string second = slurp(seal("same text", "b.bz2.cipher"));
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first.substr(0, 8), "SWSEAL01");
    // Key, IV text and input are the same for both files, so only the nonce at bytes 8 to 19 can
    // make them differ. The cipher text and tag from byte 20 on must then differ too.
    EXPECT_NE(first.substr(8, 12), second.substr(8, 12));
    EXPECT_NE(first.substr(20), second.substr(20));
}

TEST_F(Sealed, NumberCallsInvertEachOtherAndNeedKeyAndVector)
{
    char buffer[1024];
    InitVector vector{iv_text_.c_str(), 12};
    // The second number is the largest 64-bit value, which would expose a signed or narrowed
    // conversion on the way.
    char* words = api().get_encode_int(key_.c_str(), vector, 42, 18446744073709551615ull, buffer);
    ASSERT_EQ(words, buffer);
    unsigned long long high = 0, low = 0;
    ASSERT_EQ(std::sscanf(words, "%llx %llx", &high, &low), 2) << words;
    EXPECT_FALSE(high == 42 && low == 18446744073709551615ull);
    char back[1024];
    // Enciphered words are printed in hexadecimal but passed back as numbers, and the deciphered
    // pair is printed in decimal.
    EXPECT_STREQ(api().get_decode_int(key_.c_str(), vector, high, low, back), "42 18446744073709551615");

    EXPECT_EQ(api().get_encode_int((dir_ + "/missing").c_str(), vector, 1, 2, buffer), nullptr);
    EXPECT_EQ(api().get_encode_int(key_.c_str(), InitVector{nullptr, 12}, 1, 2, buffer), nullptr);
    EXPECT_EQ(api().get_encode_int(key_.c_str(), InitVector{iv_text_.c_str(), 11}, 1, 2, buffer), nullptr);
    EXPECT_EQ(api().get_decode_int(key_.c_str(), vector, 1, 2, nullptr), nullptr);
}

TEST_F(Sealed, NewKeyKeepsFilesThatExistAndMakesSecretsPrivate)
{
    const std::string key = slurp(key_);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(iv_text_.size(), 24u);
    struct stat st {};
    ASSERT_EQ(::stat(key_.c_str(), &st), 0);
    // The mask drops the file-type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(iv_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // With only the IV file gone, the command must create it again and still leave the key bytes
    // alone.
    fs::remove(iv_);
    ASSERT_EQ(run_seal({"--new-key", key_, iv_}), 0);
    EXPECT_EQ(slurp(key_), key);
    EXPECT_TRUE(fs::exists(iv_));

    // The link points at nothing. Exclusive creation refuses it, and lstat sees a link instead of
    // a regular file, so the command fails without creating the target.
    fs::create_symlink(dir_ + "/elsewhere", dir_ + "/link.key");
    EXPECT_EQ(run_seal({"--new-key", dir_ + "/link.key", dir_ + "/link.iv"}), 1);
    EXPECT_FALSE(fs::exists(dir_ + "/elsewhere"));
    EXPECT_EQ(run_seal({"--new-key", key_}), 2);
    // The input is read before the output is touched, so a missing input must leave no output
    // file.
    EXPECT_EQ(run_seal({key_, iv_, dir_ + "/missing", dir_ + "/out"}), 1);
    EXPECT_FALSE(fs::exists(dir_ + "/out"));
}

}  // namespace
