// The video turntable's pictures in a set folder: saved as JPEG files with
// their source's name, loaded back in name order, an old "video" folder
// replaced through the Trash, and every picture that cannot be written or
// read accounted for.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <signal.h>
#include <sys/resource.h>

#include "DateiHilfen.h"
#include "Testvideo.h"
#include "VideoHilfen.h"

using modell::Aufbau;
namespace fs = std::filesystem;

namespace {

// Both hooks run the same clearing, because settings outlive a model. TearDown runs even after a
// failed ASSERT, so an aborted test leaves nothing behind for the next one.
class AppModellVideoSetTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};


std::string lesen(const fs::path& p) { return dateien::inhalt(p); }

// Makes the reference bytes for a saved frame. The buffer writes straight into the byte array, so
// the array is declared first and outlives it. The comparison holds only while the model encodes
// the same pixels with the same encoder and quality.
QByteArray jpegImSpeicher(const QImage& bild, int qualitaet) {
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    QImageWriter w(&puffer, "jpeg");
    w.setQuality(qualitaet);
    w.write(bild);
    return bytes;
}

// A set folder with an empty track list, written by the model itself.
fs::path leeresSet(const fs::path& wo) {
    // This model has no video, so the set comes without frames and each test adds its own "video"
    // folder afterwards. The model is gone on return; whatever is loaded later comes from disk.
    auto a = videotest::gestartet();
    a->m->setSchreiben(wo);
    return wo;
}

// Noise compresses badly, which gives a large JPEG for few pixels. The seed is fixed, so each run
// gets the same picture and about the same file size.
QImage rauschbild(int w, int h) {
    QImage q(w, h, QImage::Format_RGB32);
    uint32_t x = 11;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            // Unsigned arithmetic wraps at 2^32 by definition. The low 8 bits of such a generator
            // repeat quickly, so they are shifted out and the upper 24 become the colour: the
            // first step gives 1032213998, which is pixel 0xff3d8655.
            x = x * 1664525u + 1013904223u;
            q.setPixel(i, y, 0xff000000u | (x >> 8));
        }
    return q;
}

TEST_F(AppModellVideoSetTest, ZweihundertvierzigBilderHinUndZurueck) {
    testvideo::Ordner o;
    auto a = videotest::gestartet();
    testvideo::Beschreibung b;
    b.behaelter = "mov";
    b.fps = 30;
    // 240 pictures at 30 a second are 8 s. With neither a loop nor a tempo the model takes up to 8
    // s, so the whole clip is kept and the counts below are exact.
    b.bilder = 240;
    b.tonSekunden = 8.0;
    testvideo::schreiben(o / "clip.mov", b);
    a->m->videoLaden(o / "clip.mov");
    // Loading goes on after videoLaden returns, so the test has to wait here before it touches the
    // video.
    ASSERT_TRUE(videotest::geladen(*a->m));
    ASSERT_TRUE(a->m->video());
    const std::vector<QImage> bilder = a->m->video()->bilder();
    ASSERT_EQ(bilder.size(), 240u);

    const fs::path set = o / "Clip.vindora";
    EXPECT_EQ(a->m->setSchreiben(set), 0);
    const fs::path d = set / "video";
    for (int i = 1; i <= 240; ++i) {
        char name[16];
        // Four padded digits make name order equal number order. The longest name here,
        // "0240.jpg", needs 9 bytes with its terminator.
        std::snprintf(name, sizeof name, "%04d.jpg", i);
        ASSERT_TRUE(fs::is_regular_file(d / name)) << name;
    }
    // Numbering starts at 1, so picture 240 is the last file and a 241st would mean an extra
    // frame.
    EXPECT_FALSE(fs::exists(d / "0241.jpg"));
    EXPECT_EQ(lesen(d / "quelle.txt"), "clip.mov") << "no line end";
    // Quality 0.85: byte for byte what the encoder makes at 85.
    const QByteArray erwartet = jpegImSpeicher(bilder[17], 85);
    // The vector counts from 0 and the files from 1, so bilder[17] is 0018.jpg.
    EXPECT_EQ(lesen(d / "0018.jpg"), erwartet.toStdString());
    // Guards the check above: if both qualities gave the same bytes, equality would prove nothing
    // about the quality used.
    EXPECT_NE(erwartet, jpegImSpeicher(bilder[17], 75));

    // A second model starts without the pictures in memory, so what it shows was read from the
    // folder.
    auto c = videotest::gestartet();
    c->m->setLaden(set);
    ASSERT_TRUE(c->m->video());
    EXPECT_EQ(c->m->video()->quelle(), "clip.mov");
    ASSERT_EQ(c->m->video()->bilder().size(), 240u);
    // JPEG loses detail, so the frames are compared with a tolerance, each with its own index. A
    // frame out of order would have to resemble its neighbour to pass.
    for (size_t i = 0; i < bilder.size(); ++i)
        ASSERT_LE(videotest::abstand(c->m->video()->bilder()[i], bilder[i]), 10) << "picture " << i;
    // The sound of track 4 travels with the set too; here its length is compared, not its samples.
    EXPECT_EQ(c->m->tonmaschine().abtastwerte(4).werte.size(), a->m->tonmaschine().abtastwerte(4).werte.size());
    EXPECT_EQ(c->zaehle("Set: "), 0);
}

TEST_F(AppModellVideoSetTest, AlterOrdnerGehtInDenPapierkorb) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Alt.vindora");
    // The new save writes only 0001.jpg, so a surviving 0300.jpg would show that old and new
    // frames had been mixed in one folder.
    dateien::legen(set / "video" / "0300.jpg", "alt");

    // With a video: the old frames go as a whole, only the new ones stay.
    auto a = videotest::gestartet();
    videotest::jpeg(o.basis / "quelle" / "video" / "0001.jpg", videotest::flach(40));
    // videoAusSet gets the folder that contains "video", not "video" itself. There is no
    // quelle.txt in it, which is why the saved source name below is "Set".
    a->m->videoAusSet(o.basis / "quelle");
    a->m->setSchreiben(set);
    EXPECT_TRUE(fs::exists(set / "video" / "0001.jpg"));
    EXPECT_FALSE(fs::exists(set / "video" / "0300.jpg"));
    EXPECT_EQ(lesen(set / "video" / "quelle.txt"), "Set");

    // Without a video: the folder goes and none is written.
    auto b = videotest::gestartet();
    // Even with nothing to write, the old folder has to go; otherwise the set would load with a
    // video that the saved model did not have.
    b->m->setSchreiben(set);
    EXPECT_FALSE(fs::exists(set / "video"));
    // Both old folders are in the Trash, whole.
    bool alte = false, neue = false;
    // Both folders were called "video", so their names in the Trash cannot be relied on. The loop
    // recognises each by its contents, and both flags stay set once a match was found.
    for (const auto& e : fs::directory_iterator(dateien::papierkorb())) {
        alte = alte || (fs::exists(e.path() / "0300.jpg") && lesen(e.path() / "0300.jpg") == "alt");
        neue = neue || (fs::exists(e.path() / "0001.jpg") && lesen(e.path() / "quelle.txt") == "Set");
    }
    EXPECT_TRUE(alte);
    EXPECT_TRUE(neue);
}

TEST_F(AppModellVideoSetTest, NurJpgDateienInNamensfolge) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Sort.vindora");
    // The later name is written first, and the greys 200 and 50 differ clearly, so a load in order
    // of creation would be noticed.
    videotest::jpeg(set / "video" / "0002.jpg", videotest::flach(200));
    videotest::jpeg(set / "video" / "0001.jpg", videotest::flach(50));
    // The ending is matched with its case: 0003.JPG is left out although it holds a valid picture.
    // So is the PNG, which leaves two frames.
    videotest::jpeg(set / "video" / "0003.JPG", videotest::flach(120));
    videotest::flach(90).save(QString::fromStdString((set / "video" / "cover.png").string()));

    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    ASSERT_EQ(a->m->video()->bilder().size(), 2u);
    EXPECT_NEAR(videotest::grau(a->m->video()->bilder()[0]), 50, 3);
    EXPECT_NEAR(videotest::grau(a->m->video()->bilder()[1]), 200, 3);
    EXPECT_EQ(a->m->video()->quelle(), "Set") << "no quelle.txt";

    const fs::path zweites = o.basis / "Wieder.vindora";
    // Saving the loaded set again writes the fallback name out as a real quelle.txt and only the
    // two frames that were taken over.
    a->m->setSchreiben(zweites);
    EXPECT_EQ(lesen(zweites / "video" / "quelle.txt"), "Set");
    EXPECT_TRUE(fs::exists(zweites / "video" / "0002.jpg"));
    EXPECT_FALSE(fs::exists(zweites / "video" / "0003.jpg"));
}

TEST_F(AppModellVideoSetTest, OhneBilderKeinVideo) {
    dateien::Ordner o;
    const fs::path leer = leeresSet(o.basis / "Leer.vindora");
    // Two ways of having no pictures: a "video" folder that is empty and, in the second set, no
    // such folder at all. Both must load as a set without video.
    fs::create_directories(leer / "video");
    const fs::path ohne = leeresSet(o.basis / "Ohne.vindora");
    videotest::jpeg(o.basis / "quelle" / "video" / "0001.jpg", videotest::flach(40));

    auto a = videotest::gestartet();
    for (const fs::path& set : {leer, ohne}) {
        // Each round first gives the model a video, so the check below shows that loading removes
        // it and not merely that none was there.
        a->m->videoAusSet(o.basis / "quelle");
        ASSERT_TRUE(a->m->video());
        a->m->setLaden(set);
        EXPECT_FALSE(a->m->video()) << set;
        EXPECT_EQ(a->meldung(), "Geladen: " + set.filename().string());
    }
}

TEST_F(AppModellVideoSetTest, UnlesbareBilderWerdenGezaehlt) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Kaputt.vindora");
    videotest::jpeg(set / "video" / "0001.jpg", videotest::flach(60));
    // Plain text under a picture's name: the ending alone decides that the file is tried, the
    // decoder that it is counted as unreadable.
    dateien::legen(set / "video" / "0002.jpg", "kein Bild");
    videotest::jpeg(set / "video" / "0003.jpg", videotest::flach(180));
    // The link points to a readable picture and is still refused, making the second of the two
    // counted files. Hard links, as used in later tests, are accepted.
    fs::create_symlink(set / "video" / "0001.jpg", set / "video" / "0004.jpg");
    dateien::legen(set / "video" / "quelle.txt", "urlaub.mov");

    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    ASSERT_EQ(a->m->video()->bilder().size(), 2u);
    // 0003.jpg moves up to index 1: skipped files leave no gap and no placeholder in the frames.
    EXPECT_NEAR(videotest::grau(a->m->video()->bilder()[1]), 180, 3);
    EXPECT_EQ(a->m->video()->quelle(), "urlaub.mov");
    EXPECT_TRUE(a->protokolliert("Set: 2 Videobilder nicht lesbar, übersprungen"));
    // The skipped files are summed up in one log line, not reported one by one.
    EXPECT_EQ(a->zaehle("Set: "), 1);
}

// A file size limit for this process while it lives; the signal the
// kernel sends at the limit is ignored, so the write fails instead.
class Dateigrenze {
public:
    // The signal is ignored before the limit drops, since its default action ends the process.
    // Only the soft limit is lowered; with the hard limit untouched, the destructor may raise it
    // again without special rights. The limit holds for the whole process, so keep the object's
    // scope small.
    explicit Dateigrenze(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &alt_);
        altSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit neu = alt_;
        neu.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    // Undone in reverse: the limit goes back first, so no write can meet the low limit with the
    // default signal action restored.
    ~Dateigrenze() {
        setrlimit(RLIMIT_FSIZE, &alt_);
        signal(SIGXFSZ, altSignal_);
    }

private:
    rlimit alt_{};
    sighandler_t altSignal_;
};

TEST_F(AppModellVideoSetTest, NichtGeschriebeneBilderMeldetDasSichern) {
    dateien::Ordner o;
    const fs::path quelle = o.basis / "quelle";
    videotest::jpeg(quelle / "video" / "0001.jpg", videotest::flach(40));
    // The noisy picture sits between two small flat ones, so the test also shows that saving goes
    // on after a frame has failed.
    videotest::jpeg(quelle / "video" / "0002.jpg", rauschbild(384, 288));
    videotest::jpeg(quelle / "video" / "0003.jpg", videotest::flach(160));
    // A precondition of the test: at twice the limit of 20000 bytes or more, this frame should
    // still be too large when it is encoded again.
    ASSERT_GT(fs::file_size(quelle / "video" / "0002.jpg"), 40000u);

    const fs::path set = o.basis / "Neu.vindora";
    auto a = videotest::gestartet([&](AppModell::Umfeld& u) {
        u.setDialog = [&](const QString&, const QString&) { return std::optional<fs::path>(set); };
    });
    a->m->videoAusSet(quelle);
    {
        // The inner scope ends the limit before the checks and the second save run.
        Dateigrenze grenze(20000);
        a->m->setSichern();
    }
    EXPECT_EQ(a->meldung(), "Gesichert: Neu.vindora, aber 1 von 3 Videobildern ließen sich nicht schreiben.");
    EXPECT_TRUE(a->protokolliert("Set: 1 von 3 Videobildern nicht geschrieben"));
    EXPECT_TRUE(fs::exists(set / "video" / "0001.jpg"));
    EXPECT_FALSE(fs::exists(set / "video" / "0002.jpg")) << "no half-written frame stays";
    EXPECT_TRUE(fs::exists(set / "video" / "0003.jpg"));
    EXPECT_EQ(lesen(set / "video" / "quelle.txt"), "Set");

    // Without the limit the same save is complete and says nothing more.
    a->m->setSichern();
    EXPECT_EQ(a->meldung(), "Gesichert: Neu.vindora");
    EXPECT_TRUE(fs::exists(set / "video" / "0002.jpg"));
}

TEST_F(AppModellVideoSetTest, OhnePapierkorbScheitertDasSichern) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Fest.vindora");
    dateien::legen(set / "video" / "0001.jpg", "alt");
    auto a = videotest::gestartet([&](AppModell::Umfeld& u) {
        u.setDialog = [&](const QString&, const QString&) { return std::optional<fs::path>(set); };
    });
    // Has to live across the save. Being declared after the folder, it is destroyed before the
    // folder is.
    dateien::GesperrterPapierkorb gesperrt(o.basis);
    a->m->setSichern();
    EXPECT_EQ(a->meldung(),
              "Sichern fehlgeschlagen: Der alte Ordner „video“ lässt sich nicht in den Papierkorb legen.");
    // The save stops while the old frame is still in its place: without the Trash nothing is
    // overwritten or deleted.
    EXPECT_EQ(lesen(set / "video" / "0001.jpg"), "alt");
}

// Frames from outside: a tall picture is kept at the turntable's size (its
// height capped too), however many names point to it.
TEST_F(AppModellVideoSetTest, HoheBilderWerdenVerkleinert) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Hoch.vindora");
    QImage hoch(384, 8192, QImage::Format_RGB32);
    hoch.fill(QColor(30, 30, 30));
    // The painter is a temporary that ends with this statement, so the image is no longer being
    // painted on when it is saved.
    QPainter(&hoch).fillRect(0, 4096, 384, 4096, QColor(210, 210, 210));
    videotest::jpeg(set / "video" / "0001.jpg", hoch);
    for (int i = 2; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.jpg", i);
        fs::create_hard_link(set / "video" / "0001.jpg", set / "video" / name);
    }
    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    ASSERT_EQ(a->m->video()->bilder().size(), 40u);
    for (const QImage& q : a->m->video()->bilder()) {
        // Both sides shrink by the same factor of 8: 8192 becomes 1024 and 384 becomes 48, so the
        // proportions stay.
        ASSERT_EQ(q.size(), QSize(48, 1024));
        EXPECT_EQ(q.format(), QImage::Format_RGB32);
        // The halves meet at row 512 after scaling. Rows 200 and 800 lie well inside the dark and
        // the light half, so neither a crop nor blurring at the edge could pass for a scaled
        // picture.
        EXPECT_NEAR(qGray(q.pixel(24, 200)), 30, 4);
        EXPECT_NEAR(qGray(q.pixel(24, 800)), 210, 4);
    }
    EXPECT_EQ(a->zaehle("Set: "), 0);
}

// A JPEG the decoder reports damaged is unreadable, not a grey frame: one
// cut short, one whose header names 8000 x 8000 pixels over the data of a
// small picture. Many names for the damaged one are each refused.
TEST_F(AppModellVideoSetTest, BeschaedigteJpegsSindUnlesbar) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Kaputt.vindora");
    const fs::path d = set / "video";
    QImage verlauf(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) verlauf.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    videotest::jpeg(d / "0001.jpg", verlauf);
    std::string ganz = lesen(d / "0001.jpg");
    dateien::legen(d / "0002.jpg", ganz.substr(0, ganz.size() / 2));
    // The SOF0 marker: length (2), precision (1), height (2), width (2).
    const size_t sof = ganz.find("\xFF\xC0");
    // Without this stop, npos + 5 would wrap around to a small index and the bytes would be
    // changed in the wrong place.
    ASSERT_NE(sof, std::string::npos);
    std::string riesig = ganz;
    // Counted from the marker's first byte: 2 for the marker, 2 for the length and 1 for the
    // precision put the height at 5 and the width at 7. Both are stored high byte first, so 8000
    // becomes 0x1F 0x40.
    for (const size_t stelle : {sof + 5, sof + 7}) {
        riesig[stelle] = static_cast<char>(8000 >> 8);
        riesig[stelle + 1] = static_cast<char>(8000 & 0xff);
    }
    dateien::legen(d / "0003.jpg", riesig);
    for (int i = 4; i <= 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.jpg", i);
        fs::create_hard_link(d / "0003.jpg", d / name);
    }
    // A good picture after all the damaged ones shows that reading carries on to the end of the
    // folder.
    videotest::jpeg(d / "0031.jpg", videotest::flach(180));

    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    ASSERT_EQ(a->m->video()->bilder().size(), 2u);
    EXPECT_LE(videotest::abstand(a->m->video()->bilder()[0], verlauf), 12);
    EXPECT_NEAR(videotest::grau(a->m->video()->bilder()[1]), 180, 3);
    // 29 is the shortened file, the one with the changed header and its 27 further names, 0004 to
    // 0030.
    EXPECT_TRUE(a->protokolliert("Set: 29 Videobilder nicht lesbar, übersprungen"));
}

// A progressive JPEG keeps the whole picture's coefficients while it is
// decoded: with a header naming 8000 x 8000 or 8192 x 8192 pixels over a
// small picture's data it is unreadable, like the baseline one above.
TEST_F(AppModellVideoSetTest, FortschreitendeRiesenJpegsSindUnlesbar) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Fortschreitend.vindora");
    const fs::path d = set / "video";
    QByteArray klein;
    {
        QBuffer puffer(&klein);
        puffer.open(QIODevice::WriteOnly);
        QImageWriter w(&puffer, "jpeg");
        w.setQuality(85);
        // This makes the encoder write an SOF2 marker in place of SOF0, which is what the search
        // below relies on.
        w.setProgressiveScanWrite(true);
        ASSERT_TRUE(w.write(rauschbild(64, 48)));
    }
    // The length is passed along because JPEG data contains zero bytes, at which a plain C string
    // would end.
    const std::string ganz(klein.constData(), static_cast<size_t>(klein.size()));
    // SOF2: length (2), precision (1), height (2), width (2).
    const size_t sof = ganz.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    // The unchanged picture is the control: it must load, so progressive coding as such is
    // accepted and only the changed sizes are refused.
    dateien::legen(d / "0001.jpg", ganz);
    int nummer = 2;
    for (const int seite : {8000, 8192}) {
        // Each size starts from the intact bytes. 8192 is 0x2000, so its low byte is zero, which
        // std::string keeps.
        std::string riesig = ganz;
        for (const size_t stelle : {sof + 5, sof + 7}) {
            riesig[stelle] = static_cast<char>(seite >> 8);
            riesig[stelle + 1] = static_cast<char>(seite & 0xff);
        }
        for (int i = 0; i < 8; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.jpg", nummer++);
            dateien::legen(d / name, riesig);
        }
    }
    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    ASSERT_EQ(a->m->video()->bilder().size(), 1u);
    EXPECT_EQ(a->m->video()->bilder()[0].size(), QSize(64, 48));
    // Eight files for each of the two sizes, 0002 to 0017, make 16.
    EXPECT_TRUE(a->protokolliert("Set: 16 Videobilder nicht lesbar, übersprungen"));
}

// A folder of ten thousand frames: only the first 1201 are read, the
// others are only counted.
TEST_F(AppModellVideoSetTest, ZehntausendBilderWerdenNurGezaehlt) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Zehntausend.vindora");
    const fs::path d = set / "video";
    videotest::jpeg(d / "0001.jpg", videotest::flach(60));
    for (int i = 2; i <= 10000; ++i) {
        char name[16];
        // The width of 4 is a minimum, so the last name is "10000.jpg", which in plain byte order
        // falls between 1000.jpg and 1001.jpg. It does no harm here, as all names lead to the same
        // picture.
        std::snprintf(name, sizeof name, "%04d.jpg", i);
        fs::create_hard_link(d / "0001.jpg", d / name);
    }
    // Reading is called on its own first, because its result keeps unreadable and surplus files in
    // separate counts; the model below only shows them as a log line.
    const auto v = AppModell::videoAusSetLesen(set);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->bilder.size(), 1201u);
    EXPECT_EQ(v->unlesbar, 0);
    EXPECT_EQ(v->zuviel, 10000 - 1201);
    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    EXPECT_EQ(a->m->video()->bilder().size(), 1201u);
    EXPECT_TRUE(a->protokolliert("Set: 8799 Videobilder über 1201 hinaus, übersprungen"));
}

// More frames than a set holds: the first 1201 are read, the rest are
// counted in the same line as the unreadable ones.
TEST_F(AppModellVideoSetTest, BilderUeberDerGrenzeWerdenGemeldet) {
    dateien::Ordner o;
    const fs::path set = leeresSet(o.basis / "Viele.vindora");
    const fs::path d = set / "video";
    videotest::jpeg(d / "0001.jpg", videotest::flach(90));
    dateien::legen(d / "0002.jpg", "kein Bild");
    for (int i = 3; i <= 1210; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.jpg", i);
        fs::create_hard_link(d / "0001.jpg", d / name);
    }
    auto a = videotest::gestartet();
    a->m->setLaden(set);
    ASSERT_TRUE(a->m->video());
    // The limit counts files tried, not pictures gained: of 0001 to 1201 one is unreadable,
    // leaving 1200. No later file fills the gap, and 1202 to 1210 are the 9 surplus ones.
    EXPECT_EQ(a->m->video()->bilder().size(), 1200u);
    EXPECT_TRUE(a->protokolliert("Set: 1 Videobilder nicht lesbar, 9 Videobilder über 1201 hinaus, übersprungen"));
    EXPECT_EQ(a->zaehle("Set: "), 1);
}

}  // namespace
