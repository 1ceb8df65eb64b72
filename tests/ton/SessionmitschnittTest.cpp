/*
 * Checks a recording from its raw file to the exported audio, and its rescue after a crash.
 * `anhaengen` writes floats to a raw file in a private folder, `abschliessen` ends that,
 * `exportieren` writes the samples times a gain to a target, and the destructor removes the raw
 * file. For the rescue, folders of dead processes are laid out by hand or left by a forked child;
 * `verwaiste` lists their recordings and `uebernehmen` moves one into a live folder. The expected
 * sizes follow from four bytes per sample.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <regex>

#include "Audiodatei.h"
#include "Audioschreiber.h"
#include "Sessionmitschnitt.h"
#include "TestHilfen.h"
#include "Zahlen.h"

namespace {

using F = Audioformat;

// Uses lstat, so a symbolic link would show its own mode and not its target's. The mask keeps the
// setuid, setgid and sticky bits, so a comparison with 0700 also fails if one of those is set. A
// failed call is recorded and gives 0.
mode_t modus(const std::filesystem::path& p) {
    struct stat info {};
    EXPECT_EQ(::lstat(p.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(Sessionmitschnitt, VerstaerkungNachSpitze) {
    struct Fall {
        float spitze;
        float verstaerkung;
    };
    // The gain lifts the peak to 0.891 but is capped at 20: a peak of 0.01 would need 89.1 and
    // gets 20. Peaks up to and including 0.0001 count as silence and keep gain 1.
    const Fall faelle[] = {
        {0.5f, 0.891f / 0.5f}, {0.01f, 20.0f}, {0.00005f, 1.0f}, {0.0001f, 1.0f}, {0.0f, 1.0f}, {0.891f, 1.0f},
    };
    testhilfe::Ordner ordner;
    for (const auto& f : faelle) {
        Sessionmitschnitt s(48000);
        // The largest magnitude is negative, so a peak taken from the signed values would come out
        // at half.
        const std::vector<float> werte = {0.0f, -f.spitze, f.spitze / 2, 0.0f};
        s.anhaengen(werte);
        s.abschliessen();
        EXPECT_EQ(s.spitze(), f.spitze);
        EXPECT_EQ(s.verstaerkung(), f.verstaerkung) << f.spitze;
        // The file holds every sample times the gain, in float.
        s.exportieren(ordner / "v.wav", F::wav);
        const auto gelesen = Audiodatei::lese(ordner / "v.wav").werte;
        ASSERT_EQ(gelesen.size(), werte.size());
        // Exact equality is possible because the test does the same single float multiplication.
        for (size_t i = 0; i < werte.size(); ++i) EXPECT_EQ(gelesen[i], werte[i] * f.verstaerkung);
    }
    EXPECT_NEAR(0.891f / 0.5f, 1.782f, 1e-6f);
}

TEST(Sessionmitschnitt, WavGroesseUndKopffelder) {
    testhilfe::Ordner ordner;
    for (const double rate : {48000.0, 44100.0}) {
        const auto n = static_cast<size_t>(rate);
        Sessionmitschnitt s(rate);
        const auto signal = testhilfe::signal24(static_cast<int64_t>(n), rate);
        // Appended in pieces of 1600. At 44,100 samples the last piece has only 900, and the
        // minimum keeps `subspan` within the signal.
        for (size_t i = 0; i < n; i += 1600)
            s.anhaengen(std::span<const float>(signal).subspan(i, std::min<size_t>(1600, n - i)));
        s.abschliessen();
        s.exportieren(ordner / "s.wav", F::wav);
        const auto b = testhilfe::bytes(ordner / "s.wav");
        // A 44-byte header, then four bytes per sample. The field at byte 4 holds the file size
        // less 8, byte 24 the sample rate and byte 40 the size of the sample data.
        EXPECT_EQ(b.size(), 44 + 4 * n);
        EXPECT_EQ(testhilfe::u32(b, 4), 36 + 4 * n);
        EXPECT_EQ(testhilfe::u32(b, 24), static_cast<uint32_t>(rate));
        EXPECT_EQ(testhilfe::u32(b, 40), 4 * n);
    }
    // The worked example: 48,000 samples give 192,044 bytes.
    Sessionmitschnitt s(48000);
    s.anhaengen(std::vector<float>(48000, 0.25f));
    // There was no `abschliessen` before this: an export of a recording that is still open
    // contains what was appended so far.
    s.exportieren(ordner / "b.wav", F::wav);
    const auto b = testhilfe::bytes(ordner / "b.wav");
    EXPECT_EQ(b.size(), 192044u);
    EXPECT_EQ(testhilfe::u32(b, 4), 192036u);
    EXPECT_EQ(testhilfe::u32(b, 40), 192000u);
}

TEST(Sessionmitschnitt, ZweiExporteSindGleichUndErsetzenDasZiel) {
    testhilfe::Ordner ordner;
    Sessionmitschnitt s(44100);
    const auto signal = testhilfe::signal24(150000, 44100);  // more than two export blocks
    s.anhaengen(signal);
    s.abschliessen();
    const auto rohVorher = testhilfe::bytes(s.roh());
    for (const F f : Audioformate::alle) {
        SCOPED_TRACE(Audioformate::rohwert(f));
        const auto ziel = ordner / ("x." + std::string(Audioformate::endung(f)));
        // The WAV export takes 600,044 bytes, so the old file is about five times as long as what
        // replaces it.
        testhilfe::textDatei(ziel, std::string(3'000'000, 'a'));  // an old, larger file
        s.exportieren(ziel, f);
        const auto erst = testhilfe::bytes(ziel);
        s.exportieren(ziel, f);
        // Byte for byte the same, so nothing that varies between runs, such as a time or a random
        // number, may enter the output.
        EXPECT_EQ(testhilfe::bytes(ziel), erst);
        // Holds for the compressed formats too: encoder padding must not change the number of
        // samples read back.
        EXPECT_EQ(Audiodatei::lese(ziel).werte.size(), signal.size());
    }
    EXPECT_EQ(testhilfe::bytes(s.roh()), rohVorher);  // an export never changes the recording
    EXPECT_EQ(s.anzahl(), 150000);
}

TEST(Sessionmitschnitt, LebenslaufDerRohdatei) {
    std::filesystem::path roh, notiz;
    {
        Sessionmitschnitt s(48000);
        roh = s.roh();
        // Works on a copy, because `replace_extension` changes the path it is called on.
        notiz = std::filesystem::path(roh).replace_extension(".rate");
        // The fixed 4 and the group 8, 9, A or B are the version and variant digits of a random
        // UUID.
        EXPECT_TRUE(std::regex_match(roh.filename().string(),
                                     std::regex("Vindora-Session-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\.f32")));
        EXPECT_EQ(roh.parent_path(), Privatordner::prozess().pfad());
        EXPECT_EQ(roh.parent_path().parent_path(), Privatordner::basis());
        EXPECT_EQ(modus(roh.parent_path()), 0700u);
        EXPECT_EQ(modus(roh), 0600u);
        EXPECT_EQ(std::filesystem::file_size(roh), 0u);
        EXPECT_TRUE(s.offen());

        const std::vector<float> a = {0.1f, -0.7f, 0.3f};
        s.anhaengen(a);
        // An empty append is allowed and changes neither count nor peak.
        s.anhaengen({});
        s.anhaengen(a);
        EXPECT_EQ(s.anzahl(), 6);
        EXPECT_EQ(s.spitze(), 0.7f);
        const auto b = testhilfe::bytes(roh);
        // Six samples of four bytes. Byte 12 is therefore the first sample of the second append,
        // which shows that it continued the file instead of overwriting it.
        ASSERT_EQ(b.size(), 24u);
        float erster;
        std::memcpy(&erster, b.data() + 12, 4);
        EXPECT_EQ(erster, 0.1f);

        s.abschliessen();
        EXPECT_FALSE(s.offen());
        s.anhaengen(a);  // dropped once closed
        EXPECT_EQ(s.anzahl(), 6);
        EXPECT_EQ(std::filesystem::file_size(roh), 24u);

        // The preview lives in the private folder and stays private.
        s.exportieren(Sessionmitschnitt::vorhoerDatei(), F::wav);
        EXPECT_EQ(modus(Sessionmitschnitt::vorhoerDatei()), 0600u);
        // The preview lies in the folder of the process, not of this recording, so the destructor
        // checked below isn't relied on to remove it.
        std::filesystem::remove(Sessionmitschnitt::vorhoerDatei());
    }
    EXPECT_FALSE(std::filesystem::exists(roh));
    EXPECT_FALSE(std::filesystem::exists(notiz));
}

TEST(Sessionmitschnitt, FehlgeschlagenesAnhaengenHaeltAnUndZaehltNurGeschriebenes) {
    Sessionmitschnitt s(48000);
    // Fills exactly 4000 bytes before the limit applies.
    s.anhaengen(std::vector<float>(1000, 0.25f));
    {
        testhilfe::Dateigrenze grenze(4002);  // room for half of the next sample
        try {
            s.anhaengen(std::vector<float>(1000, 0.9f));
            ADD_FAILURE() << "kein Fehler";
        } catch (const SessionFehler& e) {
            EXPECT_EQ(e.art(), SessionFehler::Art::schreiben);
        }
    }
    // The failed write has ended the recording by itself. Count and peak still describe the first
    // block: the 0.9 of the failed one must not show up, or the gain would be computed for samples
    // that aren't in the file.
    EXPECT_FALSE(s.offen());
    EXPECT_EQ(s.anzahl(), 1000);
    EXPECT_EQ(s.spitze(), 0.25f);
    EXPECT_EQ(std::filesystem::file_size(s.roh()), 4000u);  // the torn sample is gone
    // Dropped without an exception, as after `abschliessen`.
    s.anhaengen(std::vector<float>(10, 0.5f));
    EXPECT_EQ(s.anzahl(), 1000);
}

TEST(Sessionmitschnitt, ExportfehlerWirdGemeldet) {
    testhilfe::Ordner ordner;
    Sessionmitschnitt s(48000);
    s.anhaengen(testhilfe::signal24(200000, 48000));
    s.abschliessen();
    for (const F f : Audioformate::alle) {
        const auto ziel = ordner / ("x." + std::string(Audioformate::endung(f)));
        s.exportieren(ziel, f);
        const auto groesse = std::filesystem::file_size(ziel);
        // One byte short of the size just measured, so only the very end of the export fails. An
        // error that shows up this late must still be reported. The limit ends with each pass,
        // before the next format is written.
        testhilfe::Dateigrenze grenze(groesse - 1);
        EXPECT_THROW(s.exportieren(ziel, f), AudioschreibFehler) << Audioformate::rohwert(f);
    }
}

TEST(Sessionmitschnitt, FehlendeRohdateiLaesstDasZielUnberuehrt) {
    testhilfe::Ordner ordner;
    Sessionmitschnitt s(48000);
    s.anhaengen(std::vector<float>(100, 0.1f));
    s.abschliessen();
    testhilfe::textDatei(ordner / "alt.wav", "alt");
    // With the source gone, the export has to fail before it opens the target for writing. The
    // three bytes of the old file prove that it did.
    std::filesystem::remove(s.roh());
    EXPECT_THROW(s.exportieren(ordner / "alt.wav", F::wav), SessionFehler);
    EXPECT_EQ(testhilfe::bytes(ordner / "alt.wav").size(), 3u);
}

// A left recording of an ended process, laid out by hand.
// The private folder of a process that died: its lock file is there, but
// nobody holds the lock.
std::filesystem::path verlassenerOrdner(const std::filesystem::path& basis, const std::string& rate) {
    const auto ordner = basis / "Vindora-Ab3xYz";
    std::filesystem::create_directory(ordner);
    std::filesystem::permissions(ordner, std::filesystem::perms::owner_all);
    testhilfe::textDatei(ordner / "belegt", "");
    // The note shares its base name with the raw file `Vindora-Session-1.f32`, which the caller
    // adds. It supplies the sample rate, which raw floats can't carry.
    testhilfe::textDatei(ordner / "Vindora-Session-1.rate", rate + "\n");
    return ordner;
}

// A crashed run's preview is deleted; its raw recording stays for rescue,
// and a folder with nothing else in it goes.
TEST(Sessionmitschnitt, VorhoerEinesAbgebrochenenLaufsWirdGeloescht) {
    testhilfe::Ordner basis;
    const auto alt = verlassenerOrdner(basis.pfad(), "48000");
    // 400 bytes are 100 samples, the count expected below.
    testhilfe::textDatei(alt / "Vindora-Session-1.f32", std::string(400, '\0'));
    testhilfe::textDatei(alt / "Vindora-Session-anhoeren.wav", std::string(1000, 'w'));
    const auto verwaist = Sessionmitschnitt::verwaiste(basis.pfad());
    ASSERT_EQ(verwaist.size(), 1u);
    EXPECT_EQ(verwaist[0].anzahl, 100);
    EXPECT_TRUE(std::filesystem::exists(alt / "Vindora-Session-1.f32"));
    EXPECT_FALSE(std::filesystem::exists(alt / "Vindora-Session-anhoeren.wav"));

    const auto nurVorhoer = basis / "Vindora-Qq7Lmn";
    std::filesystem::create_directory(nurVorhoer);
    std::filesystem::permissions(nurVorhoer, std::filesystem::perms::owner_all);
    testhilfe::textDatei(nurVorhoer / "belegt", "");
    testhilfe::textDatei(nurVorhoer / "Vindora-Session-anhoeren.wav", std::string(1000, 'w'));
    // Still one: listing a recording doesn't use it up, so the first folder is found again while
    // the new one, holding only a preview, is removed.
    EXPECT_EQ(Sessionmitschnitt::verwaiste(basis.pfad()).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(nurVorhoer));

    // A folder without its lock file that was made just now may be another
    // process's folder in the making: left alone.
    const auto werdend = basis / "Vindora-Nn5Kop";
    std::filesystem::create_directory(werdend);
    std::filesystem::permissions(werdend, std::filesystem::perms::owner_all);
    EXPECT_EQ(Sessionmitschnitt::verwaiste(basis.pfad()).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(werdend));
}

TEST(Sessionmitschnitt, ZuLangFuerWavWirdAbgelehnt) {
    testhilfe::Ordner basis;
    const auto alt = verlassenerOrdner(basis.pfad(), "48000");
    // The smallest count that WAV must refuse.
    const int64_t anzahl = Audioformate::hoechsteAnzahl(F::wav) + 1;  // about 6 h 12 min at 48 kHz
    {
        const int fd = ::open((alt / "Vindora-Session-1.f32").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const float halb = 0.5f;
        // A single audible sample at the start gives the peak a known value.
        ASSERT_EQ(::write(fd, &halb, 4), 4);
        ASSERT_EQ(::ftruncate(fd, anzahl * 4), 0);  // sparse: the rest reads as silence
        ::close(fd);
    }
    // Declared before the recording taken over, so the folder outlives the raw file that the
    // recording's destructor deletes from it.
    Privatordner eigen(basis.pfad());
    const auto verwaist = Sessionmitschnitt::verwaiste(basis.pfad());
    ASSERT_EQ(verwaist.size(), 1u);
    EXPECT_EQ(verwaist[0].anzahl, anzahl);
    auto s = Sessionmitschnitt::uebernehmen(verwaist[0], eigen);
    EXPECT_EQ(s->anzahl(), anzahl);
    // The folder held only samples and a rate, so the peak has to be found from the samples during
    // the takeover.
    EXPECT_EQ(s->spitze(), 0.5f);
    const auto ziel = basis / "lang.wav";
    try {
        s->exportieren(ziel, F::wav);
        ADD_FAILURE() << "kein Fehler";
    } catch (const AudioschreibFehler& e) {
        EXPECT_EQ(e.art(), AudioschreibFehler::Art::zuLang);
        // The message has to point to a format that can hold the recording.
        EXPECT_NE(e.beschreibung().find("FLAC"), std::string::npos);
    }
    // The length is checked before the target is created, so no partial file remains.
    EXPECT_FALSE(std::filesystem::exists(ziel));
    EXPECT_FALSE(std::filesystem::exists(alt));  // nothing left to rescue there
}

TEST(Sessionmitschnitt, AufnahmeUeberlebtDenTodDesProgramms) {
    testhilfe::Ordner basis;
    // Made before the fork, so child and parent hold the same samples and the parent can compare.
    const auto signal = testhilfe::signal24(30000, 44100);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        // Records, then dies without any cleanup.
        Privatordner ordner(basis.pfad());
        Sessionmitschnitt s(44100, ordner);
        // Twenty pieces of 1470 and a last one of 600.
        for (size_t i = 0; i < signal.size(); i += 1470)
            s.anhaengen(std::span<const float>(signal).subspan(i, std::min<size_t>(1470, signal.size() - i)));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));

    Privatordner eigen(basis.pfad());  // a live folder is never taken for a left one
    const auto verwaist = Sessionmitschnitt::verwaiste(basis.pfad());
    // Two private folders exist at this point, but only the child's counts, since its lock went
    // with the process.
    ASSERT_EQ(verwaist.size(), 1u);
    EXPECT_EQ(verwaist[0].abtastrate, 44100);
    EXPECT_EQ(verwaist[0].anzahl, 30000);
    auto s = Sessionmitschnitt::uebernehmen(verwaist[0], eigen);
    // A recording taken over is closed from the start: it can be exported but not continued.
    EXPECT_FALSE(s->offen());
    EXPECT_EQ(s->roh().parent_path(), eigen.pfad());
    EXPECT_EQ(s->spitze(), Zahl::betragMaximum(signal));
    s->exportieren(basis / "gerettet.wav", F::wav);
    const auto gelesen = Audiodatei::lese(basis / "gerettet.wav");
    ASSERT_EQ(gelesen.werte.size(), signal.size());
    // Every 97th sample is compared, about 310 in all, spread over the whole length.
    for (size_t i = 0; i < signal.size(); i += 97) EXPECT_EQ(gelesen.werte[i], signal[i] * s->verstaerkung());
    // The takeover moved the recording out of the dead folder, and its new home belongs to a live
    // process, so it isn't offered for rescue twice.
    EXPECT_TRUE(Sessionmitschnitt::verwaiste(basis.pfad()).empty());
}

}  // namespace
