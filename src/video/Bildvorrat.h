#pragma once
// Memory for the many equal pictures of one read: blocks of pictures,
// mapped in one piece each and marked for huge pages, so that a 30 s
// section's 600 pictures (200 MB) are not 600 separate mappings whose every
// page the system must first fault in. Each picture is a QImage that shares
// its block; a block goes back to the system when its last picture goes.
// One reader fills it on one thread; the pictures may then go anywhere.

#include <QImage>

#include <cstddef>

class Bildvorrat {
public:
    // Pictures of w x h in `format` (32 bits per pixel), `jeBlock` a block.
    Bildvorrat(int breite, int hoehe, QImage::Format format, int jeBlock = 64);
    ~Bildvorrat();
    Bildvorrat(const Bildvorrat&) = delete;
    Bildvorrat& operator=(const Bildvorrat&) = delete;

    // A new picture (content undefined); a null image when memory runs out.
    QImage neu();

private:
    struct Block;
    static void loslassen(void* block);

    int breite_, hoehe_;
    QImage::Format format_;
    int jeBlock_;
    size_t bildBytes_;
    Block* block_ = nullptr;  // the block being filled
    int belegt_ = 0;          // pictures taken from it
};
