#pragma once
// A preview output for the tests: the stream the model opens is pulled by
// the test block by block instead of by a sound card.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Wiedergabe.h"

namespace modell {

// The preview's output, pulled by the test block by block.
struct Ausgang {
    std::mutex sperre;
    Wiedergabegeraet::Fuellen fuellen;
    bool offen = false;
    bool verweigern = false;
    int starts = 0;
    std::string uid;
    double rate = 0.0;

    // One block; false once the stream is closed.
    bool ziehe(int64_t& gezogen) {
        std::lock_guard l(sperre);
        if (!offen) return false;
        std::vector<float> block(512);
        fuellen(block);
        gezogen += 512;
        return true;
    }
};

class FalschesGeraet final : public Wiedergabegeraet {
public:
    explicit FalschesGeraet(std::shared_ptr<Ausgang> a) : a_(std::move(a)) {}
    std::unique_ptr<Wiedergabestrom> starten(std::string_view uid, double rate, Fuellen f) override {
        if (a_->verweigern) throw SpielerFehler::geraet("besetzt");
        std::lock_guard l(a_->sperre);
        a_->fuellen = std::move(f);
        a_->offen = true;
        a_->uid = uid;
        a_->rate = rate;
        ++a_->starts;
        return std::make_unique<Strom>(a_);
    }

private:
    struct Strom final : Wiedergabestrom {
        explicit Strom(std::shared_ptr<Ausgang> a) : a(std::move(a)) {}
        ~Strom() override {
            std::lock_guard l(a->sperre);
            a->offen = false;
            a->fuellen = nullptr;
        }
        std::shared_ptr<Ausgang> a;
    };
    std::shared_ptr<Ausgang> a_;
};

}  // namespace modell
