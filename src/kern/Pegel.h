#pragma once
// Level pictures and their fan-out to every display that wants them.
// Main thread: the model builds one picture per tick and hands it to the
// fan-out as the tick's last step; sinks that need another thread hop there
// themselves. Nothing here is locked.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Dienstname.h"

struct Pegelbild {
    std::vector<float> spuren;  // one level per engine track, in track order
    float summe = 0.0f;         // mix of all tracks
    float eingang = 0.0f;       // audio input

    bool operator==(const Pegelbild&) const = default;
};

class Pegelsenke {
public:
    virtual ~Pegelsenke() = default;
    virtual std::string_view name() const = 0;
    virtual void pegel(const Pegelbild& bild) = 0;
};

class Pegelverteiler {
public:
    explicit Pegelverteiler(std::vector<std::shared_ptr<Pegelsenke>> senken = {}) : senken_(std::move(senken)) {}

    int64_t anzahl() const { return static_cast<int64_t>(senken_.size()); }
    const std::vector<std::shared_ptr<Pegelsenke>>& senken() const { return senken_; }

    // Appends at the end; sinks are kept for the fan-out's lifetime.
    void anmelden(std::shared_ptr<Pegelsenke> senke);

    // Hands the picture to each sink in order. A sink added during the call
    // receives pictures from the next call on.
    void verteile(const Pegelbild& bild);

private:
    std::vector<std::shared_ptr<Pegelsenke>> senken_;
};

// Keeps the last picture and counts them; a sink for checks and tools.
class Pegelspeicher final : public Pegelsenke {
public:
    std::string_view name() const override { return "speicher"; }
    void pegel(const Pegelbild& bild) override {
        letztes = bild;
        ++aufrufe;
    }

    std::optional<Pegelbild> letztes;
    int64_t aufrufe = 0;
};

VINDORA_DIENST(Pegelsenke);
VINDORA_DIENST(Pegelverteiler);
