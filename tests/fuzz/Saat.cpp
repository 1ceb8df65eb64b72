// Writes the seed corpus of one fuzz target into a folder: small valid files
// of every kind the target reads, made by the program's own writers, and a
// few damaged ones. Run by laufen.sh when a corpus folder is empty.
//
//   fuzz_saat wav|import|set|video|setvideo <folder>

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "Audioschreiber.h"
#include "ModellHilfen.h"
#include "PrivatesHeim.h"
#include "RiffBausteine.h"
#include "Testvideo.h"
#include "WavDatei.h"

namespace fs = std::filesystem;

namespace {

// A sine at 440 Hz with its peak at hoehe. The phase comes from the index rather than from a
// running sum, so no rounding error builds up. 64 samples at 48000 Hz cover about 0.59 of a
// period.
std::vector<float> ton(int64_t n, double rate, float hoehe = 0.5f) {
    std::vector<float> w(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = hoehe * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate));
    return w;
}

// Reads in binary, so the bytes arrive unchanged, zeros included. A file that cannot be opened
// gives an empty string.
std::string lies(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The temporary stream closes at the end of the statement, so the file can be read back as soon as
// this returns.
void schreib(const fs::path& p, const std::string& inhalt) {
    std::ofstream(p, std::ios::binary) << inhalt;
}

using namespace riffbau;

void schreib(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// With the true RIFF size, as a finished writer leaves it.
Bytes fertig(const Bytes& b) { return mitRiffGroesse(b, static_cast<uint32_t>(b.size() - 8)); }

// A repeatable pattern, so every run writes the same chunks: the low byte of i * schritt. With
// step 37 it runs 0, 37, ..., 222 and then 259 & 0xFF = 3.
Bytes bytes(int64_t n, int schritt) {
    Bytes b;
    for (int64_t i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>((i * schritt) & 0xFF));
    return b;
}

// The sample bytes are a pattern, since here the chunk layout matters and not the sound. The byte
// counts fit whole frames: 64 bytes of 16-bit stereo are 16 frames, 48 bytes of 24-bit mono are 16
// samples.
void wavSaat(const fs::path& ordner) {
    WavDatei::schreibe(ton(64, 48000), 48000, ordner / "float.wav");
    schreib(ordner / "pcm16-stereo.wav", fertig(riff({fmt(1, 2, 44100, 16), {"data", bytes(64, 37)}})));
    Bytes liste = riff({{"LIST", {'a', 'b', 'c'}}});
    liste.push_back(0);  // the padding byte of the odd chunk
    const Bytes rest = riff({fmt(1, 1, 96000, 24), {"data", bytes(48, 11)}});
    // Skips the 12 bytes "RIFF", size and "WAVE" of the second file, so its chunks carry on behind
    // the LIST chunk. The size is set only afterwards, by fertig, because it has to cover both
    // parts.
    liste.insert(liste.end(), rest.begin() + 12, rest.end());
    schreib(ordner / "pcm24.wav", fertig(liste));
    schreib(ordner / "erweitert.wav", fertig(riff({fmtErweitert(3, 1, 48000, 32), {"data", bytes(32, 5)}})));
    // The first data chunk comes before any format is known, the second one after it.
    schreib(ordner / "data-zuerst.wav",
            fertig(riff({{"data", bytes(8, 3)}, fmt(1, 1, 8000, 16), {"data", bytes(16, 9)}})));
    // Does without fertig: 0xFFFFFFFF is what a streaming writer leaves when it never learns the
    // length.
    schreib(ordner / "riff-offen.wav", mitRiffGroesse(riff({fmt(1, 1, 48000, 16), {"data", bytes(16, 7)}}), 0xFFFFFFFF));
    schreib(ordner / "acht-bit.wav", fertig(riff({fmt(1, 1, 22050, 8), {"data", bytes(16, 13)}})));
}

// The import tries the core WAV reader first, so its corpus starts with the same WAV files and
// then adds formats that need FFmpeg. AAC and ALAC share the m4a container, which gives one
// demuxer with two decoders.
void importSaat(const fs::path& ordner) {
    wavSaat(ordner);
    const double rate = 44100;
    const std::vector<float> w = ton(2048, rate, 0.3f);
    Audioformate::schreibe(w, rate, ordner / "ton.flac", Audioformat::flac);
    Audioformate::schreibe(w, rate, ordner / "ton.aiff", Audioformat::aiff);
    Audioformate::schreibe(w, rate, ordner / "ton.m4a", Audioformat::aac);
    Audioformate::schreibe(w, rate, ordner / "alac.m4a", Audioformat::alac);
    schreib(ordner / "s32.wav", fertig(riff({fmt(1, 2, 48000, 32), {"data", bytes(64, 29)}})));
    // Read as little-endian doubles, the pattern goes far outside the range of float: the first
    // sample ends in the bytes 0xBA 0xD9, which makes it about -1.7 * 2^412. It is finite as a
    // double, but a plain conversion to float would not be.
    schreib(ordner / "f64.wav", fertig(riff({fmt(3, 1, 48000, 64), {"data", bytes(64, 31)}})));
    // The LIST item of 0x7FFFFF00 bytes that once cost 2 GB.
    Bytes info{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M'};
    // The item claims 2,147,483,392 bytes while only the four of "abcd" follow. The LIST chunk is
    // given 0xFFFFFFF0, which is larger still, so the item does not look too long for its parent.
    u32(info, 0x7FFFFF00);
    text(info, "abcd");
    schreib(ordner / "riesenliste.wav",
            fertig(riff({fmt(1, 1, 8000, 8), {"LIST", info, 0xFFFFFFF0}, {"data", Bytes(8, 0x80)}})));
}

void setSaat(const fs::path& ordner, const fs::path& heim) {
    // Qt keeps references to argc and argv for as long as the application object lives, hence the
    // statics.
    static int argc = 1;
    static char name[] = "fuzz_saat";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    modell::Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    const fs::path set = heim / "Saat.vindora";
    a.m->bpmSetzen(120.0, "Feld");
    a.m->werteLaden(0, ton(4800, 48000), false);
    a.m->werteLaden(2, ton(2400, 48000, 0.2f), true);
    a.m->autosliceSetzen(2, true);
    a.m->setSchreiben(set);
    // Joins the JSON and the saved track files into the single input that SetFuzz takes apart
    // again.
    auto packen = [&](const std::string& json) {
        std::string b = json;
        for (int n = 1; n <= 5; ++n) {
            // Written for all five tracks, even where no file exists, because SetFuzz numbers the
            // files by position. Without the empty piece for a missing track 2, the bytes of track
            // 3 would end up in spur2.wav.
            b += "\n--spur\n";
            if (fs::exists(set / ("spur" + std::to_string(n) + ".wav"))) b += lies(set / ("spur" + std::to_string(n) + ".wav"));
        }
        return b;
    };
    schreib(ordner / "set.bin", packen(lies(set / "set.json")));
    // Without a separator SetFuzz stops after set.json, so the loader finds no track files at all.
    schreib(ordner / "nur-json.bin", lies(set / "set.json"));
    schreib(ordner / "taktstriche.bin",
            packen("{\"bpm\":97.5,\"referenzTempo\":120,\"spuren\":[{\"lautstaerke\":0.8,\"effektAnteil\":0.2,"
                   "\"effektArt\":\"hall\",\"datei\":\"spur1.wav\",\"taktstriche\":[0,1200,2400,3600],"
                   "\"tempoFaktor\":1.5,\"filter\":0.3,\"platte\":0.75,\"autoslice\":false,\"normalisieren\":true}]}"));
}

// Small clips of every container and picture codec the reader meets most,
// with and without sound, a sound file, and clips cut short.
void videoSaat(const fs::path& ordner) {
    // AV_CODEC_ID_NONE in bild or ton leaves that stream out of the clip.
    struct Art {
        const char* name;
        const char* behaelter;
        AVCodecID bild;
        AVCodecID ton;
        std::vector<std::pair<std::string, std::string>> optionen;
    };
    // The place of the index matters once the clips are halved: a plain mov has it at the end and
    // loses it, while faststart moves it to the front. With "live" the Matroska writer leaves out
    // the duration.
    const Art arten[] = {
        {"mpeg4.avi", "avi", AV_CODEC_ID_MPEG4, AV_CODEC_ID_PCM_S16LE, {}},
        {"mjpeg.avi", "avi", AV_CODEC_ID_MJPEG, AV_CODEC_ID_NONE, {}},
        {"mpeg4.mov", "mov", AV_CODEC_ID_MPEG4, AV_CODEC_ID_PCM_S16LE, {}},
        {"vorn.mp4", "mp4", AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, {{"movflags", "faststart"}}},
        {"ohneLaenge.mkv", "matroska", AV_CODEC_ID_MPEG4, AV_CODEC_ID_PCM_S16LE, {{"live", "1"}}},
        {"nurton.wav", "wav", AV_CODEC_ID_NONE, AV_CODEC_ID_PCM_S16LE, {}},
    };
    for (const Art& a : arten) {
        testvideo::Beschreibung b;
        b.behaelter = a.behaelter;
        b.optionen = a.optionen;
        b.bild = a.bild;
        b.ton = a.ton;
        b.breite = 32;
        b.hoehe = 24;
        b.bilder = 4;
        b.tonSekunden = 0.1;
        const fs::path datei = ordner / a.name;
        testvideo::schreiben(datei, b);
        const std::string ganz = lies(datei);
        schreib(ordner / ("halb-" + std::string(a.name)), ganz.substr(0, ganz.size() / 2));
    }
    // Upright through the display matrix, and a tall picture.
    testvideo::Beschreibung gedreht;
    gedreht.behaelter = "mov";
    // Stored as 48 x 16; turned by 90 degrees it is shown 16 wide and 48 high, so width and height
    // swap between decoding and output.
    gedreht.breite = 48;
    gedreht.hoehe = 16;
    gedreht.bilder = 2;
    gedreht.drehung = 90;
    gedreht.ton = AV_CODEC_ID_NONE;
    testvideo::schreiben(ordner / "gedreht.mov", gedreht);
}

QByteArray jpegBytes(const QImage& bild, bool fortschreitend) {
    QByteArray bytes;
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::WriteOnly);
    QImageWriter w(&puffer, "jpeg");
    w.setQuality(85);
    // A progressive JPEG spreads the picture over several scans, which takes the decoder down
    // another path than a baseline one.
    w.setProgressiveScanWrite(fortschreitend);
    w.write(bild);
    return bytes;
}

// A set's "video" folder as SetVideoFuzz reads it: "quelle.txt", then the
// frames, each after a line "--bild".
void setVideoSaat(const fs::path& ordner) {
    static int argc = 1;
    static char name[] = "fuzz_saat";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);  // the image plugins
    QImage farbig(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) farbig.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    // Differs from the first frame in size and pixel format, yet SetVideoFuzz demands Format_RGB32
    // for every picture it gets back.
    QImage grau(24, 16, QImage::Format_Grayscale8);
    grau.fill(90);
    QImage breit(400, 8, QImage::Format_RGB32);  // wider than kept: scaled while decoded
    breit.fill(Qt::white);
    // The temporary painter ends with the statement, so the drawing is finished before the image
    // is encoded.
    QPainter(&breit).fillRect(0, 0, 200, 8, Qt::black);
    // Has to equal kSetVideoTrenner in SetVideoFuzz byte for byte, or the whole input would land
    // in quelle.txt.
    const std::string trenner = "\n--bild\n";
    // Hides the pattern function of the same name within this function. The size is passed along
    // because JPEG data contains zero bytes.
    auto bytes = [](const QByteArray& b) { return std::string(b.constData(), static_cast<size_t>(b.size())); };
    const std::string eins = bytes(jpegBytes(farbig, false));
    schreib(ordner / "zwei-bilder.bin", "clip.mov" + trenner + eins + trenner + bytes(jpegBytes(grau, false)));
    schreib(ordner / "fortschreitend.bin", "Kamera" + trenner + bytes(jpegBytes(farbig, true)));
    schreib(ordner / "breit.bin", "Set" + trenner + bytes(jpegBytes(breit, false)));
    // The cut frame comes first, so the reader has to get past it to reach the whole one.
    // SetVideoFuzz expects pictures and unreadable frames to add up to two here.
    schreib(ordner / "abgeschnitten.bin", "Set" + trenner + eins.substr(0, eins.size() / 2) + trenner + eins);
}

}  // namespace

// One run serves one target, so at most one Qt application object is created per process. The exit
// code is 2 for wrong arguments and 1 when no private home could be made.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "fuzz_saat wav|import|set|video|setvideo <Ordner>\n");
        return 2;
    }
    av_log_set_level(AV_LOG_QUIET);  // the encoder's statistics are no news here
    const std::string ziel = argv[1];
    const fs::path ordner = argv[2];
    fs::create_directories(ordner);
    if (ziel == "wav") {
        wavSaat(ordner);
    } else if (ziel == "import") {
        importSaat(ordner);
    } else if (ziel == "set") {
        // An empty TMPDIR counts as unset and falls back to /tmp.
        const char* tmp = std::getenv("TMPDIR");
        const std::string heim = privatesHeim(std::string(tmp && *tmp ? tmp : "/tmp") + "/vindora-saat-XXXXXX");
        if (heim.empty()) return 1;
        setSaat(ordner, heim);
        // Comes after setSaat has returned, when its model and application are already destroyed
        // and no longer use the folder.
        heimEntfernen(heim);
    } else if (ziel == "video") {
        videoSaat(ordner);
    } else if (ziel == "setvideo") {
        setVideoSaat(ordner);
    } else {
        std::fprintf(stderr, "unbekanntes Ziel: %s\n", ziel.c_str());
        return 2;
    }
    return 0;
}
