/*
 * Checks how the fan-out hands level pictures to its sinks: in the order of registration, and with
 * the receivers of a call settled before the call begins. Two helper sinks make this visible: one
 * writes its name into a log held by the test, the other registers a further sink from inside
 * pegel. The last test covers Pegelspeicher, which counts its calls and holds the newest picture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Pegel.h"

namespace {

// Writes its name into a shared log for every picture it receives.
class Protokollsenke : public Pegelsenke {
public:
    Protokollsenke(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    std::string_view name() const override { return name_; }
    void pegel(const Pegelbild&) override { log_.push_back(name_); }

private:
    std::string name_;
    // Only a reference, so the log must outlive the sink; the test declares it before the fan-out.
    std::vector<std::string>& log_;
};

// Registers a further sink with the fan-out on its first picture.
class Anmeldesenke : public Pegelsenke {
public:
    Anmeldesenke(Pegelverteiler& v, std::shared_ptr<Pegelsenke> neu) : verteiler_(v), neu_(std::move(neu)) {}
    std::string_view name() const override { return "anmelder"; }
    void pegel(const Pegelbild&) override {
        // Once moved from, neu_ is null and later pictures register nothing more.
        if (neu_) verteiler_.anmelden(std::move(neu_));
    }

private:
    Pegelverteiler& verteiler_;
    std::shared_ptr<Pegelsenke> neu_;
};

}  // namespace

TEST(Pegelverteiler, OhneSenkenGeschiehtNichts) {
    Pegelverteiler v;
    EXPECT_EQ(v.anzahl(), 0);
    v.verteile(Pegelbild{{0.5f}, 0.5f, 0.0f});
}

TEST(Pegelverteiler, SenkenInIhrerReihenfolge) {
    std::vector<std::string> log;
    Pegelverteiler v({std::make_shared<Protokollsenke>("a", log), std::make_shared<Protokollsenke>("b", log)});
    v.anmelden(std::make_shared<Protokollsenke>("c", log));
    EXPECT_EQ(v.anzahl(), 3);
    v.verteile(Pegelbild{});
    v.verteile(Pegelbild{});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
}

TEST(Pegelverteiler, WaehrendDesVerteilensAngemeldeteSenkeErstBeimNaechsten) {
    Pegelverteiler v;
    auto speicher = std::make_shared<Pegelspeicher>();
    // Several sinks so the list has to grow (and move) during the call.
    for (int i = 0; i < 3; ++i) v.anmelden(std::make_shared<Pegelspeicher>());
    v.anmelden(std::make_shared<Anmeldesenke>(v, speicher));
    v.verteile(Pegelbild{{0.1f}, 0.2f, 0.3f});
    // Three stores, the registering sink and the one it added make 5, yet the added one has not
    // been called.
    EXPECT_EQ(v.anzahl(), 5);
    EXPECT_EQ(speicher->aufrufe, 0);
    v.verteile(Pegelbild{{0.4f}, 0.5f, 0.6f});
    EXPECT_EQ(speicher->aufrufe, 1);
}

TEST(Pegelspeicher, BehaeltDasLetzteBild) {
    auto speicher = std::make_shared<Pegelspeicher>();
    EXPECT_EQ(speicher->name(), "speicher");
    // Empty until a picture arrives, so no picture can be told from a silent one.
    EXPECT_FALSE(speicher->letztes);
    Pegelverteiler v({speicher});
    const Pegelbild bilder[] = {{{0.1f, 0.2f}, 0.3f, 0.0f}, {{0.0f, 0.0f}, 0.0f, 0.9f}, {{1.0f, 0.5f}, 0.7f, 0.25f}};
    for (const auto& b : bilder) v.verteile(b);
    EXPECT_EQ(speicher->aufrufe, 3);
    EXPECT_EQ(speicher->letztes, bilder[2]);
    EXPECT_FALSE(speicher->letztes == bilder[1]);
}
