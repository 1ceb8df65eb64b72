// The update item: its title by language, one controller, and a check that
// only reads and informs.

#include <gtest/gtest.h>

#include <QSettings>

#include "Aktualisierung.h"
#include "AnsichtHilfen.h"

namespace {

TEST(Aktualisierung, TitelNachSprache) {
    // German is the fallback: pt-BR and an empty list both give the German title, and in {"de-CH",
    // "en-US"} the later English entry does not take over. A bare code and one with a region both
    // match, as es and fr-CA show.
    const std::pair<QStringList, const char*> faelle[] = {
        {{"en-GB"}, "Check for Updates…"},
        {{"fr-CA"}, "Rechercher des mises à jour…"},
        {{"it-IT"}, "Cerca aggiornamenti…"},
        {{"es"}, "Buscar actualizaciones…"},
        {{"ja-JP"}, "アップデートを確認…"},
        {{"zh-Hans-CN"}, "检查更新…"},
        {{"pt-BR"}, "Nach Updates suchen …"},
        {{"de-DE"}, "Nach Updates suchen …"},
        {{"de-CH", "en-US"}, "Nach Updates suchen …"},
        {{"EN-us"}, "Nach Updates suchen …"},  // compared exactly
        {{}, "Nach Updates suchen …"},
    };
    for (const auto& [sprachen, titel] : faelle)
        EXPECT_EQ(Aktualisierung::menueText(sprachen), QString::fromUtf8(titel)) << sprachen.join(',').toStdString();
}

// Holds the stored update address for one scope. Both ends clear the whole settings store, not
// just this key, so a test neither sees values left by an earlier one nor leaves its own behind.
struct Quelle {
    explicit Quelle(const char* adresse) {
        ansicht::einstellungenLeeren();
        // nullptr leaves the key absent, while "" stores an empty address; both cases are tested.
        if (adresse) QSettings(QStringLiteral("Vindora"), QStringLiteral("Vindora")).setValue("aktualisierungQuelle", adresse);
    }
    ~Quelle() { ansicht::einstellungenLeeren(); }
};

// One controller per process; two choices are two checks to it. Without an
// address nothing is fetched and the player is told so.
TEST(Aktualisierung, EineSteuerungZweiAnfragen) {
    Quelle q(nullptr);
    Aktualisierer& s = Aktualisierung::steuerung();
    EXPECT_TRUE(Aktualisierung::gemacht());
    EXPECT_EQ(&Aktualisierung::steuerung(), &s);
    int abrufe = 0;
    std::vector<Aktualisierer::Ergebnis::Art> antworten;
    // Answers at once with version 99.0, so a fetch that did happen would show up in the count and
    // also change the kind of answer.
    s.abrufSetzen([&](const QUrl&, auto fertig) {
        ++abrufe;
        fertig(QByteArray("99.0\n"), {});
    });
    s.anzeigeSetzen([&](const Aktualisierer::Ergebnis& e) { antworten.push_back(e.art); });
    // The controller lives as long as the process and may have counted checks before, so the test
    // compares the difference of two, not a total.
    const int vorher = s.anfragen();
    s.pruefen();
    s.pruefen();
    EXPECT_EQ(s.anfragen(), vorher + 2);
    EXPECT_EQ(abrufe, 0) << "no address, no fetch";
    EXPECT_EQ(antworten, (std::vector{Aktualisierer::Ergebnis::Art::keineQuelle, Aktualisierer::Ergebnis::Art::keineQuelle}));
}

TEST(Aktualisierung, NurHttpsAdressen) {
    for (const auto& [adresse, gilt] : std::vector<std::pair<const char*, bool>>{
             {"https://example.org/vindora.txt", true},
             {"http://example.org/vindora.txt", false},
             {"file:///etc/passwd", false},
             {"ftp://example.org/v", false},
             {"kein url", false},
             {"", false}}) {
        // Lives for one pass of the loop, so the store is empty again before the next address is
        // written.
        Quelle q(adresse);
        EXPECT_EQ(Aktualisierer::quelle().has_value(), gilt) << adresse;
    }
}

TEST(Aktualisierung, FeedAuswerten) {
    using A = Aktualisierer::Ergebnis::Art;
    EXPECT_EQ(Aktualisierer::auswerten("0.2\n", "0.1").art, A::neuer);
    EXPECT_EQ(Aktualisierer::auswerten("0.2\n", "0.1").version, QStringLiteral("0.2"));
    EXPECT_EQ(Aktualisierer::auswerten("0.1", "0.1").art, A::aktuell);
    // An older version counts as up to date: 0.0.9 is below 0.1 because the second number is 0
    // against 1. The text after the line break does not make the feed an error.
    EXPECT_EQ(Aktualisierer::auswerten("0.0.9\nmehr", "0.1").art, A::aktuell);
    EXPECT_EQ(Aktualisierer::auswerten("<html>", "0.1").art, A::fehler);
    EXPECT_EQ(Aktualisierer::auswerten("", "0.1").art, A::fehler);
    EXPECT_EQ(Aktualisierer::meldung({A::neuer, "0.2"}, "0.1"),
              QStringLiteral("Vindora 0.2 ist erschienen (installiert ist 0.1). Die neue Version kommt über die "
                             "Paketverwaltung des Systems."));

    // With an address the check reads the feed and only informs.
    Quelle q("https://example.org/vindora.txt");
    // An instance of its own, so the shared controller keeps its handlers and its count.
    Aktualisierer s;
    QUrl gefragt;
    std::optional<Aktualisierer::Ergebnis> antwort;
    // Reports failure as no data plus a reason. It calls back before returning, so the answer is
    // there as soon as pruefen() ends.
    s.abrufSetzen([&](const QUrl& u, auto fertig) {
        gefragt = u;
        fertig(std::nullopt, QStringLiteral("Host nicht gefunden"));
    });
    s.anzeigeSetzen([&](const Aktualisierer::Ergebnis& e) { antwort = e; });
    s.pruefen();
    EXPECT_EQ(gefragt, QUrl(QStringLiteral("https://example.org/vindora.txt")));
    ASSERT_TRUE(antwort);
    EXPECT_EQ(antwort->art, A::fehler);
    EXPECT_EQ(Aktualisierer::meldung(*antwort, "0.1"),
              QStringLiteral("Die Suche nach Updates ist fehlgeschlagen: Host nicht gefunden"));
}

}  // namespace
