#pragma once
// The glitch-retro family's passes with parameter records: lists of
// four-float records that the kernels read as `d[k]` (storage buffer 1,
// std430 vec4 array). Lists of up to 256 records go through one buffer of
// 4096 bytes that the pass operation keeps and rewrites for every pass
// (orphaning, so an earlier pass still reading it keeps its content); only
// longer lists make a buffer of their own for that pass. An empty list binds
// one record of zeros. A kernel that no compiled library holds skips its
// pass. Effect worker thread only; one object per effect.

#include <optional>
#include <string>
#include <vector>

#include "EffektSchritt.h"
#include "Puffer.h"
#include "Textur.h"

class GrZeichner {
public:
    // Records of up to this count travel in the kept buffer.
    static constexpr size_t kInlineSaetze = 256;

    // One full-screen draw of fragment entry `name` into `nach` (else the
    // step's target), textures at units 0, 1, ... in list order.
    void zeichnen(EffektSchritt& s, const std::string& name, Textur* nach, const std::vector<const Textur*>& texturen,
                  const std::vector<Vier>& daten);
    // One compute pass over breite x hoehe threads with the same bindings.
    void rechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                 const std::vector<Vier>& daten, int breite, int hoehe);

    // The byte size of the buffer bound at index 1 by the last pass (0 when
    // the pass was skipped or no buffer could be made).
    size_t letzteBytes() const { return letzteBytes_; }

private:
    // The buffer for `daten`, or null when none can be made.
    const Puffer* binden(const std::vector<Vier>& daten);

    Puffer inline_;
    Puffer gross_;  // the last long list; GL keeps the storage alive while a pass reads it
    size_t letzteBytes_ = 0;
};
