// Data protection: a secret comes back only for the key that protected it, unaltered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "win/data_protection.h"

namespace {

// Calls CryptProtectData with no description, entropy or flags, copies out the blob and frees the
// returned buffer with LocalFree.
std::vector<BYTE> Protect(const std::string& secret) {
    DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
    DATA_BLOB out{};
    EXPECT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return blob;
}

// Takes the blob by value so tests can pass temporaries and altered copies; on failure it answers
// false and leaves secret as it was.
bool Unprotect(std::vector<BYTE> blob, std::string* secret) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) return false;
    secret->assign(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return true;
}

TEST(DataProtection, RoundTripsAndCreatesAPrivateKeyFile) {
    qbtest::ScratchDir dir;
    qbtest::ScopedEnv key("QB_PROTECT_KEY_FILE", dir / "sub/protect.key");
    const auto blob = Protect("s3cret pässword");
    EXPECT_TRUE(win::protection::HasProtectedHeader(blob.data(), blob.size()));
    // The plaintext must not appear anywhere in the blob's bytes.
    EXPECT_EQ(std::string(blob.begin(), blob.end()).find("s3cret"), std::string::npos);
    std::string back;
    ASSERT_TRUE(Unprotect(blob, &back));
    EXPECT_EQ(back, "s3cret pässword");

    // The first Protect created the missing sub folder and the key file; the test expects that
    // file to be owner-only and 32 bytes long.
    struct stat st {};
    ASSERT_EQ(stat((dir / "sub/protect.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(DataProtection, RefusesAlteredBlobsBlobsOfAnotherKeyAndBlobsWithoutHeader) {
    qbtest::ScratchDir dir;
    std::vector<BYTE> blob;
    {
        qbtest::ScopedEnv key("QB_PROTECT_KEY_FILE", dir / "one.key");
        blob = Protect("secret");
        std::string back;
        ASSERT_GT(blob.size(), 1u);
        auto altered = blob;
        // A blob with the low bit of its last byte flipped, one missing its first byte, and an
        // empty one must each be refused.
        altered[blob.size() - 1] ^= 1;
        EXPECT_FALSE(Unprotect(altered, &back));
        EXPECT_FALSE(Unprotect(std::vector<BYTE>(blob.begin() + 1, blob.end()), &back));
        EXPECT_FALSE(Unprotect({}, &back));
    }
    // The first ScopedEnv has already restored the variable, so the next Protect creates two.key;
    // a blob made under one.key must not unprotect under it.
    qbtest::ScopedEnv other("QB_PROTECT_KEY_FILE", dir / "two.key");
    Protect("make the second key");
    std::string back;
    EXPECT_FALSE(Unprotect(blob, &back));
}

TEST(DataProtection, FailsWhenNoKeyFileCanBeMade) {
    // Creating folders under /proc fails, so no key file can be made there and protection must
    // fail.
    qbtest::ScopedEnv key("QB_PROTECT_KEY_FILE", "/proc/no-such-folder/protect.key");
    const std::string secret = "x";
    DATA_BLOB in{1, reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
    DATA_BLOB out{};
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
}

}  // namespace
