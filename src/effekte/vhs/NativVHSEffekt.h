#pragma once
// The shape every VHS effect shares: name and group, the stage option, the
// realistic stage it owns, its own tape-signal model, its texture cache and
// its frame counter. `rendern` hands the frame to the realistic stage when
// that is on; otherwise it advances `tick` and calls `original`, the
// effect's "Original" stage. Effect worker thread only.

#include <memory>

#include "NativVHS.h"
#include "NativVHSEcht.h"
#include "NativVHSSignal.h"

class NativVHSEffekt : public NativerEffekt {
public:
    NativVHSEffekt(std::string name, std::unique_ptr<NativVHSEchtBasis> echt)
        : name_(std::move(name)), echt(std::move(echt)) {}

    std::string name() const override { return name_; }
    std::string kategorie() const override { return NativVHS::kKategorie; }
    EffektOptionen optionen() const override { return NativVHSEcht::optionen(); }
    void option(const std::string& k, const std::string& v) override { echt->option(k, v); }
    // Resets the realistic stage; the effects that reset more override and call this.
    void aktivieren() override { echt->aktivieren(); }
    bool nutztZellen() const override { return false; }
    void rendern(EffektSchritt& s) override;

protected:
    // The "Original" stage's frame after `tick` advanced.
    virtual void original(EffektSchritt& s) = 0;

private:
    std::string name_;

public:
    std::unique_ptr<NativVHSEchtBasis> echt;
    NativVHSSignal signal;
    NativVHSSpeicher speicher;
    long long tick = 0;
};
