/*
 * Replaces the random sources of libsodium and qpdf with one counter-driven generator. Each
 * request from either library takes the next value of a shared draw counter, under a mutex, as its
 * seed and fills its buffer from libsodium's deterministic stream. UseSeededRandom installs both
 * and must run before sodium_init.
 */
#include "seeded_random.h"

#include <sodium.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <qpdf/QUtil.hh>
#include <qpdf/RandomDataProvider.hh>

namespace qbfuzz {
namespace {

std::mutex drawing;
// Shared by both libraries; each draw increments it once, so the n-th request of a run gets seed
// n, whatever its size or caller.
std::uint64_t draws = 0;

// Draw n is libsodium's deterministic stream for the seed that holds n.
void SeededBytes(void* const buffer, const std::size_t size) {
    unsigned char seed[randombytes_SEEDBYTES] = {};
    {
        const std::lock_guard<std::mutex> lock(drawing);
        std::memcpy(seed, &draws, sizeof draws);
        ++draws;
    }
    randombytes_buf_deterministic(buffer, size, seed);
}

std::uint32_t SeededWord() {
    std::uint32_t word = 0;
    SeededBytes(&word, sizeof word);
    return word;
}

const char* SeededName() { return "quirebreak-fuzz-seeded"; }

randombytes_implementation seededSodium = {SeededName, SeededWord,  nullptr,
                                           nullptr,    SeededBytes, nullptr};

class SeededQpdf : public RandomDataProvider {
  public:
    void provideRandomData(unsigned char* data, size_t len) override { SeededBytes(data, len); }
};
SeededQpdf seededQpdf;

}  // namespace

void UseSeededRandom() {
    if (randombytes_set_implementation(&seededSodium) != 0 || sodium_init() < 0) {
        std::fprintf(stderr, "fuzz support: cannot seed libsodium's random source\n");
        std::abort();
    }
    QUtil::setRandomDataProvider(&seededQpdf);
}

}  // namespace qbfuzz
