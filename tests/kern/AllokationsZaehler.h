#pragma once
// Counts heap allocations made by the current thread while a Messung is
// alive. The replaced global operator new lives in AllokationsZaehler.cpp, so
// it is linked exactly once into the test binary.

#include <cstdint>

namespace AllokationsZaehler {

void scharfSchalten(bool an);
int64_t gezaehlt();

// Counts the allocations between its construction and anzahl().
class Messung {
public:
    Messung();
    ~Messung();
    int64_t anzahl() const;

private:
    int64_t start_;
};

}  // namespace AllokationsZaehler
