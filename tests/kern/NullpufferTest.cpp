#include "Nullpuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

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
