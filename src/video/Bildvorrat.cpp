#include "Bildvorrat.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace {

constexpr size_t kGrosseSeite = size_t{2} << 20;  // the huge-page size the system uses

}  // namespace

struct Bildvorrat::Block {
    void* abbild = nullptr;  // the whole mapping
    size_t laenge = 0;
    uint8_t* anfang = nullptr;  // aligned to a huge page
    std::atomic<int> nutzer{1};  // the pictures, and the store while it fills the block
};

Bildvorrat::Bildvorrat(int breite, int hoehe, QImage::Format format, int jeBlock)
    : breite_(breite), hoehe_(hoehe), format_(format), jeBlock_(jeBlock > 0 ? jeBlock : 1),
      // Rows of a 32-bit picture are whole pixels; pictures start on a cache line.
      bildBytes_((static_cast<size_t>(breite) * static_cast<size_t>(hoehe) * 4u + 63u) & ~size_t{63}) {}

Bildvorrat::~Bildvorrat() {
    if (block_) loslassen(block_);
}

void Bildvorrat::loslassen(void* p) {
    auto* b = static_cast<Block*>(p);
    if (b->nutzer.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        munmap(b->abbild, b->laenge);
        delete b;
    }
}

QImage Bildvorrat::neu() {
    if (breite_ <= 0 || hoehe_ <= 0) return {};
    if (!block_ || belegt_ == jeBlock_) {
        if (block_) loslassen(block_);
        block_ = nullptr;
        const size_t nutzlaenge = bildBytes_ * static_cast<size_t>(jeBlock_);
        const size_t laenge = nutzlaenge + kGrosseSeite;
        void* abbild = mmap(nullptr, laenge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (abbild == MAP_FAILED) return {};
        auto* b = new Block;
        b->abbild = abbild;
        b->laenge = laenge;
        const auto adresse = reinterpret_cast<uintptr_t>(abbild);
        b->anfang = reinterpret_cast<uint8_t*>((adresse + kGrosseSeite - 1) & ~(kGrosseSeite - 1));
        madvise(b->anfang, nutzlaenge, MADV_HUGEPAGE);  // a hint; without huge pages it is ignored
        block_ = b;
        belegt_ = 0;
    }
    uint8_t* daten = block_->anfang + bildBytes_ * static_cast<size_t>(belegt_++);
    block_->nutzer.fetch_add(1, std::memory_order_relaxed);
    return QImage(daten, breite_, hoehe_, static_cast<qsizetype>(breite_) * 4, format_, &Bildvorrat::loslassen, block_);
}
