// The audio choices in both forms: the lists they offer, what a choice
// stores, and exactly one engine restart per choice.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QWidget>

#include "AnsichtHilfen.h"
#include "AudioMenue.h"
#include "Einstellungen.h"

namespace {

const std::vector<Audiogeraet> kGeraete = {
    {1, "ALSA:Zwei", "Zwei", 2, 2},
    {2, "ALSA:Fuenf", "Fünf", 5, 0},
    {3, "ALSA:Vier", "Vier", 4, 0},
    {4, "ALSA:Boxen", "Boxen", 0, 2},
    {5, "ALSA:Mono", "Mono", 1, 0},
};

TEST(AudioMenue, KanalWahl) {
    struct Fall {
        const char* eingang;
        std::optional<uint32_t> standard;
        const char* gespeichert;
        QStringList wahl;
    };
    const Fall faelle[] = {
        {"ALSA:Zwei", std::nullopt, "1+2", {"1", "2", "1+2"}},
        {"ALSA:Fuenf", std::nullopt, "1+2", {"1", "2", "3", "4", "5", "1+2", "3+4"}},
        {"ALSA:Zwei", std::nullopt, "7+8", {"1", "2", "1+2", "7+8"}},
        {"ALSA:Mono", std::nullopt, "1", {"1", "2", "1+2"}},
        // No stored input: the system default (4 channels) counts.
        {"", 3u, "1+2", {"1", "2", "3", "4", "1+2", "3+4"}},
        // A device that is gone counts as the default too.
        {"ALSA:Weg", 2u, "3", {"1", "2", "3", "4", "5", "1+2", "3+4"}},
        // The default query failed or named no listed device: two channels.
        {"", std::nullopt, "1+2", {"1", "2", "1+2"}},
        {"", 0u, "1+2", {"1", "2", "1+2"}},
        {"", 99u, "2", {"1", "2", "1+2"}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(AudioMenue::kanalWahl(kGeraete, QString::fromLatin1(f.eingang), f.standard,
                                        QString::fromLatin1(f.gespeichert)),
                  f.wahl)
            << f.eingang << " " << f.gespeichert;
}

TEST(AudioMenue, PufferTexte) {
    const std::pair<int64_t, const char*> faelle[] = {
        {0, "Wie das Gerät"}, {64, "64 (1.3 ms)"}, {128, "128 (2.7 ms)"}, {256, "256 (5.3 ms)"}, {512, "512 (10.7 ms)"}};
    for (const auto& [rahmen, text] : faelle) EXPECT_EQ(AudioMenue::pufferText(rahmen), QString::fromUtf8(text));
}

// A model whose device list the test changes and refreshes.
struct Aufbau {
    Aufbau()
        : m(false, [this](AppModell::Umfeld& u) {
              u.geraete = [this] { return geraete; };
              u.geraeteBeobachten = [this](std::function<void()> h) { melden = std::move(h); };
              u.standardEingang = [] { return std::optional<uint32_t>(1); };
          }) {
        m.treiber->lage.eingangKanaele = 2;
        m.m->audioAnwenden();
        form = new QFormLayout(&fenster);
        menue.audio.zeilenFuellen(*form);
    }
    template <class W>
    W* feld(const char* name) {
        return ansicht::finde<W>(fenster, QString::fromLatin1(name));
    }
    QStringList titel(QComboBox* c) {
        QStringList t;
        for (int i = 0; i < c->count(); ++i) t << c->itemText(i);
        return t;
    }
    void neueListe(std::vector<Audiogeraet> neu) {
        geraete = std::move(neu);
        melden();
        QCoreApplication::processEvents();
    }

    std::vector<Audiogeraet> geraete = kGeraete;
    std::function<void()> melden;
    ansicht::Modell m;
    struct Menue {
        explicit Menue(AppModell& m) : audio(m) {}
        AudioMenue audio;
    } menue{*m.m};
    QWidget fenster;
    QFormLayout* form = nullptr;
};

TEST(AudioMenue, ZeilenListenGeraeteNachIhrenKanaelen) {
    Aufbau a;
    auto* ein = a.feld<QComboBox>("audioEingang");
    auto* aus = a.feld<QComboBox>("audioAusgang");
    ASSERT_TRUE(ein && aus);
    EXPECT_EQ(a.titel(ein), (QStringList{"Systemstandard", "Zwei", "Fünf", "Vier", "Mono"}));
    EXPECT_EQ(a.titel(aus), (QStringList{"Systemstandard", "Zwei", "Boxen"}));
    EXPECT_EQ(ein->currentIndex(), 0);
    // The default input (2 channels here) gives the channel list.
    EXPECT_EQ(a.titel(a.feld<QComboBox>("audioKanaele")), (QStringList{"1", "2", "1+2"}));
    EXPECT_EQ(a.feld<QComboBox>("audioKanaele")->currentText(), QStringLiteral("1+2"));
    EXPECT_EQ(a.titel(a.feld<QComboBox>("audioPuffer")),
              (QStringList{"Wie das Gerät", "64 (1.3 ms)", "128 (2.7 ms)", "256 (5.3 ms)", "512 (10.7 ms)"}));

    // A device plugged in is offered at once, without a restart.
    const int64_t vorher = a.m.treiber->oeffnungen();
    auto neu = kGeraete;
    neu.push_back({6, "ALSA:Neu", "Neu", 8, 8});
    a.neueListe(neu);
    EXPECT_EQ(a.titel(ein).last(), QStringLiteral("Neu"));
    EXPECT_EQ(a.titel(aus).last(), QStringLiteral("Neu"));
    EXPECT_EQ(a.m.treiber->oeffnungen(), vorher) << "a refreshed list restarts nothing";
}

// Each choice stores its value and restarts the engine exactly once.
TEST(AudioMenue, EineWahlEinNeustart) {
    Aufbau a;
    auto waehle = [&](const char* name, int index) {
        auto* c = a.feld<QComboBox>(name);
        const int64_t vorher = a.m.treiber->oeffnungen();
        c->setCurrentIndex(index);
        emit c->activated(index);
        EXPECT_EQ(a.m.treiber->oeffnungen(), vorher + 1) << name;
    };
    waehle("audioEingang", 2);  // Fünf
    EXPECT_EQ(Einstellungen::eingangGeraet.lesen(), QStringLiteral("ALSA:Fuenf"));
    EXPECT_EQ(a.m.treiber->letzteWahl().eingangUID, "ALSA:Fuenf");
    // The channel list follows the new input.
    EXPECT_EQ(a.titel(a.feld<QComboBox>("audioKanaele")), (QStringList{"1", "2", "3", "4", "5", "1+2", "3+4"}));
    waehle("audioAusgang", 2);  // Boxen
    EXPECT_EQ(Einstellungen::ausgangGeraet.lesen(), QStringLiteral("ALSA:Boxen"));
    waehle("audioKanaele", 6);  // 3+4
    EXPECT_EQ(Einstellungen::eingangKanaele.lesen(), QStringLiteral("3+4"));
    waehle("audioPuffer", 3);  // 256
    EXPECT_EQ(Einstellungen::puffer.lesen(), 256);
    EXPECT_EQ(a.m.treiber->letzteWahl().puffer, 256);
    EXPECT_TRUE(a.m.m->meldung().startsWith(QStringLiteral("Audio: Eingang"))) << a.m.m->meldung().toStdString();

    // Echo suppression: the device pickers go grey, channels and buffer stay.
    auto* echo = a.feld<QCheckBox>("audioEcho");
    const int64_t vorher = a.m.treiber->oeffnungen();
    echo->click();
    EXPECT_EQ(a.m.treiber->oeffnungen(), vorher + 1);
    EXPECT_TRUE(Einstellungen::echoUnterdruecken.lesen());
    EXPECT_FALSE(a.feld<QComboBox>("audioEingang")->isEnabled());
    EXPECT_FALSE(a.feld<QComboBox>("audioAusgang")->isEnabled());
    EXPECT_TRUE(a.feld<QComboBox>("audioKanaele")->isEnabled());
    EXPECT_TRUE(a.feld<QComboBox>("audioPuffer")->isEnabled());
}

// The menu form: the same choices as submenus of check items.
TEST(AudioMenue, MenueFormWaehltUndStartetEinmalNeu) {
    Aufbau a;
    QMenu menue;
    a.menue.audio.menueFuellen(menue);
    emit menue.aboutToShow();
    QMenu* ein = menue.findChild<QMenu*>(QStringLiteral("audioEingang"));
    QMenu* kanaele = menue.findChild<QMenu*>(QStringLiteral("audioKanaele"));
    QMenu* puffer = menue.findChild<QMenu*>(QStringLiteral("audioPuffer"));
    ASSERT_TRUE(ein && kanaele && puffer);
    EXPECT_EQ(ein->title(), QStringLiteral("Eingang"));
    EXPECT_EQ(kanaele->title(), QStringLiteral("Eingangskanäle"));
    ASSERT_EQ(ein->actions().size(), 5);
    EXPECT_TRUE(ein->actions().at(0)->isChecked());
    const int64_t vorher = a.m.treiber->oeffnungen();
    ein->actions().at(3)->trigger();  // Vier
    EXPECT_EQ(Einstellungen::eingangGeraet.lesen(), QStringLiteral("ALSA:Vier"));
    EXPECT_EQ(a.m.treiber->oeffnungen(), vorher + 1);
    // The rows of an open settings window follow.
    EXPECT_EQ(a.feld<QComboBox>("audioEingang")->currentText(), QStringLiteral("Vier"));
    emit menue.aboutToShow();
    kanaele = menue.findChild<QMenu*>(QStringLiteral("audioKanaele"));
    QStringList t;
    for (QAction* x : kanaele->actions()) t << x->text();
    EXPECT_EQ(t, (QStringList{"1", "2", "3", "4", "1+2", "3+4"}));
    // Choosing what is in force already restarts nothing.
    ein = menue.findChild<QMenu*>(QStringLiteral("audioEingang"));
    ein->actions().at(3)->trigger();
    EXPECT_EQ(a.m.treiber->oeffnungen(), vorher + 1);
}

// A stored pair beyond the device's channels: still offered, last and
// selected, kept in the store; the engine records what exists and says so.
TEST(AudioMenue, GespeichertesPaarJenseitsDerKanaele) {
    Aufbau a;
    Einstellungen::eingangKanaele.schreiben(QStringLiteral("7+8"));
    a.m.m->audioAnwenden();
    auto* k = a.feld<QComboBox>("audioKanaele");
    EXPECT_EQ(a.titel(k), (QStringList{"1", "2", "1+2", "7+8"}));
    EXPECT_EQ(k->currentText(), QStringLiteral("7+8"));
    EXPECT_EQ(Einstellungen::eingangKanaele.lesen(), QStringLiteral("7+8"));
    EXPECT_TRUE(a.m.m->meldung().contains(
        QStringLiteral("Eingangskanal 7+8 gibt es am Eingang nicht (2 Kanäle), aufgenommen wird 1.")))
        << a.m.m->meldung().toStdString();
    // A pair the device has says nothing of the kind.
    Einstellungen::eingangKanaele.schreiben(QStringLiteral("1+2"));
    a.m.m->audioAnwenden();
    EXPECT_FALSE(a.m.m->meldung().contains(QStringLiteral("Eingangskanal"))) << a.m.m->meldung().toStdString();
}

}  // namespace
