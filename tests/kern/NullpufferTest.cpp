#include "Nullpuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// Zero from the start; the mark of where the zeros begin only rises with
// what writers report, never past the end; clearing empties what was
// written and nothing else is needed.
TEST(Nullpuffer, NullAbFolgtDemGeschriebenen) {
    Nullpuffer p(100);
    EXPECT_EQ(p.size(), 100u);
    EXPECT_EQ(p.nullAb(), 0u);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](float x) { return x == 0.0f; }));

    std::fill(p.begin(), p.begin() + 40, 0.5f);
    p.beschrieben(40);
    p.beschrieben(10);  // a lower mark changes nothing
    EXPECT_EQ(p.nullAb(), 40u);
    p.beschrieben(1000);
    EXPECT_EQ(p.nullAb(), 100u);

    p.nullen();
    EXPECT_EQ(p.nullAb(), 0u);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](float x) { return x == 0.0f; }));
}

// Moving hands the storage itself over and leaves an empty buffer behind;
// touching the pages keeps every value.
TEST(Nullpuffer, UebergabeUndAnfassen) {
    Nullpuffer a(5000);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i);
    a.beschrieben(a.size());
    const float* daten = a.data();

    Nullpuffer b(std::move(a));
    EXPECT_EQ(b.data(), daten);
    EXPECT_EQ(b.size(), 5000u);
    EXPECT_EQ(b.nullAb(), 5000u);
    EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move): the state after a move is specified
    EXPECT_EQ(a.nullAb(), 0u);

    Nullpuffer c(3);
    std::swap(b, c);
    EXPECT_EQ(c.data(), daten);
    EXPECT_EQ(b.size(), 3u);

    c.anfassen();
    for (size_t i = 0; i < c.size(); ++i) ASSERT_EQ(c[i], static_cast<float>(i)) << i;
}

namespace {

// Pages of [p, p + bytes) the kernel holds in memory now.
size_t nullpufferTestVorhanden(const void* p, size_t bytes) {
    const auto seite = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto anfang = reinterpret_cast<uintptr_t>(p) & ~(seite - 1);
    const size_t laenge = reinterpret_cast<uintptr_t>(p) + bytes - anfang;
    std::vector<unsigned char> stand((laenge + seite - 1) / seite);
    if (mincore(reinterpret_cast<void*>(anfang), laenge, stand.data()) != 0) return SIZE_MAX;
    return static_cast<size_t>(std::count_if(stand.begin(), stand.end(), [](unsigned char c) { return c & 1; }));
}

}  // namespace

// A program that keeps large blocks on the heap (a raised mmap threshold)
// must still get its storage as untouched pages: a calloc served from a
// free block of the heap clears it, and so brings in every page.
TEST(Nullpuffer, BleibtUnberuehrtAuchBeiGrossemHeap) {
    constexpr size_t kAnzahl = size_t{4} << 20;  // 16 MB
    constexpr size_t kBytes = kAnzahl * sizeof(float);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // volatile: the compiler may not drop an allocation that nothing reads.
    void* volatile loch = std::malloc(kBytes + (size_t{1} << 20));
    void* volatile sperre = std::malloc(64);  // keeps the hole apart from the heap top
    std::free(loch);
    {
        Nullpuffer p(kAnzahl);
        const size_t seiten = kBytes / static_cast<size_t>(sysconf(_SC_PAGESIZE));
        EXPECT_LT(nullpufferTestVorhanden(p.data(), kBytes), seiten / 100);
        EXPECT_EQ(p[kAnzahl / 2], 0.0f);
        p.anfassen();
        EXPECT_GE(nullpufferTestVorhanden(p.data(), kBytes), seiten);
    }
    std::free(sperre);
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    malloc_trim(0);
}
