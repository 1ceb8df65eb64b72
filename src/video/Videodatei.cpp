#include "Videodatei.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <thread>

#include "Bildlage.h"
#include "Bildvorrat.h"
#include "FFmpegHilfen.h"

extern "C" {
#include <libavutil/display.h>
}

namespace Videodatei {

namespace {

using namespace ffmpeg;

std::string dauerText(double sekunden) {
    char t[48];
    if (sekunden >= 3600 && std::fmod(sekunden, 3600.0) == 0) std::snprintf(t, sizeof t, "%.0f Stunden", sekunden / 3600);
    else std::snprintf(t, sizeof t, "%g s", sekunden);
    return t;
}

void bildgroessePruefen(int breite, int hoehe, const Grenzen& grenzen) {
    if (breite <= 0 || hoehe <= 0) throw Videofehler::keinLeser("Bildgröße unbekannt");
    if (breite > grenzen.seite || hoehe > grenzen.seite)
        throw Videofehler::keinLeser("Bild größer als " + std::to_string(grenzen.seite) + " Pixel");
}

// The end of the last packet, for files whose header names no duration.
double durchsuchen(AVFormatContext* b) {
    const double null = ursprung(b);
    double ende = std::numeric_limits<double>::quiet_NaN();
    Paket paket(av_packet_alloc());
    if (!paket) throw std::bad_alloc();
    while (av_read_frame(b, paket.get()) >= 0) {
        const AVStream* s = b->streams[paket->stream_index];
        const int64_t ts = paket->pts != AV_NOPTS_VALUE ? paket->pts : paket->dts;
        if (ts != AV_NOPTS_VALUE) {
            const double t = static_cast<double>(ts + std::max<int64_t>(paket->duration, 0)) * av_q2d(s->time_base) - null;
            if (!(t <= ende)) ende = t;
        }
        av_packet_unref(paket.get());
    }
    return ende;
}

// The duration the headers name; not-a-number when they name none.
double kopfdauer(const AVFormatContext* b) {
    if (b->duration != AV_NOPTS_VALUE && b->duration > 0) return static_cast<double>(b->duration) / AV_TIME_BASE;
    double d = std::numeric_limits<double>::quiet_NaN();
    for (unsigned i = 0; i < b->nb_streams; ++i) {
        const AVStream* s = b->streams[i];
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
            const double t = static_cast<double>(s->duration) * av_q2d(s->time_base);
            if (!(t <= d)) d = t;
        }
    }
    return d;
}

void dauerPruefen(double d, const Grenzen& grenzen) {
    if (!std::isfinite(d) || d < 0) throw Videofehler::keinLeser("Länge unbekannt");
    if (d > grenzen.sekunden) throw Videofehler::keinLeser("länger als " + dauerText(grenzen.sekunden));
}

// Decoder threads: a few help with large pictures; more only contend.
int dekoderFaeden() {
    const unsigned n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n, 1u, 4u));
}

// Decodes the section and lays its pictures on the output rate, like a
// player sampling the track every `dt` seconds: output k shows the latest
// decoded picture whose time is not after start + k dt. Each source picture
// is scaled (and turned upright) once, however often it is shown.
class Bildleser {
public:
    Bildleser(AVFormatContext* b, int index, double start, double sekunden, double fps, const Grenzen& grenzen)
        : b_(b), strom_(b->streams[index]), index_(index), start_(start), sekunden_(sekunden), grenzen_(grenzen) {
        const AVCodecParameters* cp = strom_->codecpar;
        bildgroessePruefen(cp->width, cp->height, grenzen);
        double nw = cp->width;
        const double nh = cp->height;
        const AVRational sar = av_guess_sample_aspect_ratio(b, strom_, nullptr);
        if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) nw = nw * sar.num / sar.den;
        size_t groesse = 0;
        const uint8_t* matrix = av_stream_get_side_data(strom_, AV_PKT_DATA_DISPLAYMATRIX, &groesse);
        lage_ = Bildlage::ausMatrix(matrix && groesse >= 9 * sizeof(int32_t) ? reinterpret_cast<const int32_t*>(matrix)
                                                                             : nullptr);
        double w = 0, h = 0;
        lage_.aufrechteGroesse(nw, nh, w, h);
        const Groesse aus = ausgabegroesse(w, h);
        sw_ = lage_.vertauscht() ? aus.hoehe : aus.breite;
        sh_ = lage_.vertauscht() ? aus.breite : aus.hoehe;
        const int64_t erwartet = std::min<int64_t>(bildanzahl(sekunden, fps), kHoechstePaare + 1);
        vorrat_ = std::make_unique<Bildvorrat>(aus.breite, aus.hoehe, QImage::Format_RGB32,
                                               static_cast<int>(std::min<int64_t>(erwartet, 64)));
        dt_ = 1000.0 / static_cast<double>(std::max<long long>(1, std::llround(fps * 1000.0)));
        tb_ = av_q2d(strom_->time_base);
        null_ = ursprung(b);
        const AVRational rate = av_guess_frame_rate(b, strom_, nullptr);
        schritt_ = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : dt_;
    }

    std::vector<Zeitbild> lesen() {
        for (unsigned i = 0; i < b_->nb_streams; ++i)
            if (static_cast<int>(i) != index_) b_->streams[i]->discard = AVDISCARD_ALL;
        Dekoder dek = dekoderOeffnen(strom_, dekoderFaeden());
        if (!dek)
            throw Videofehler::keinLeser(std::string("kein Decoder für „") + avcodec_get_name(strom_->codecpar->codec_id) +
                                         "“");
        if (start_ > 0)
            av_seek_frame(b_, -1, static_cast<int64_t>(std::llround((start_ + null_) * AV_TIME_BASE)),
                          AVSEEK_FLAG_BACKWARD);
        Paket paket(av_packet_alloc());
        Rahmen rahmen(av_frame_alloc());
        aktuell_.reset(av_frame_alloc());
        if (!paket || !rahmen || !aktuell_) throw std::bad_alloc();

        auto abholen = [&] {
            while (!genug_) {
                const int r = avcodec_receive_frame(dek.get(), rahmen.get());
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
                if (r == AVERROR_INVALIDDATA) continue;  // a damaged picture is left out
                if (r < 0) throw Videofehler::keinLeser("Bild nicht dekodierbar");
                neu(rahmen.get());
                av_frame_unref(rahmen.get());
            }
        };
        int lesefehler = 0;
        while (!genug_) {
            const int r = av_read_frame(b_, paket.get());
            if (r == AVERROR_EOF || r == AVERROR_INVALIDDATA) break;  // the end, or a damaged tail
            if (r < 0) {
                lesefehler = r;
                break;
            }
            if (paket->stream_index == index_) {
                const int s = avcodec_send_packet(dek.get(), paket.get());
                av_packet_unref(paket.get());
                if (s < 0 && s != AVERROR_INVALIDDATA && s != AVERROR(EAGAIN))
                    throw Videofehler::keinLeser("Bild nicht dekodierbar");
                abholen();
            } else {
                av_packet_unref(paket.get());
            }
        }
        if (!genug_ && !lesefehler && avcodec_send_packet(dek.get(), nullptr) >= 0) abholen();
        if (lesefehler) throw Videofehler::keinLeser("Lesefehler in der Datei (" + text(lesefehler) + ")");
        // The last picture stands until its own end.
        if (hatAktuell_ && !genug_) ausgeben(tAktuell_ + std::max(dauerAktuell_, 1e-6));
        return std::move(paare_);
    }

private:
    void neu(AVFrame* f) {
        if (++dekodiert_ > grenzen_.quellbilder) throw Videofehler::keinLeser("zu viele Bilder im Abschnitt");
        bildgroessePruefen(f->width, f->height, grenzen_);
        const int64_t ts = f->best_effort_timestamp;
        const double t = ts != AV_NOPTS_VALUE ? static_cast<double>(ts) * tb_ - null_
                                              : (hatAktuell_ ? tAktuell_ + dauerAktuell_ : start_);
        if (hatAktuell_) ausgeben(t);
        if (genug_) return;
        const double dauer = f->pkt_duration > 0 ? static_cast<double>(f->pkt_duration) * tb_ : schritt_;
        av_frame_unref(aktuell_.get());
        av_frame_move_ref(aktuell_.get(), f);
        hatAktuell_ = true;
        tAktuell_ = t;
        dauerAktuell_ = dauer;
        bildAktuell_ = QImage();
        if (t >= start_ + sekunden_) genug_ = true;
    }

    // The current picture for every output before `bis` (section seconds from the file's origin).
    void ausgeben(double bis) {
        // A picture that starts within a microsecond of an output time counts as shown at it.
        while (!genug_ && static_cast<double>(k_) * dt_ < sekunden_ &&
               start_ + static_cast<double>(k_) * dt_ < bis - 1e-6) {
            if (bildAktuell_.isNull()) bildAktuell_ = umwandeln(aktuell_.get());
            paare_.push_back({static_cast<double>(k_) * dt_, bildAktuell_});
            ++k_;
            if (paare_.size() > static_cast<size_t>(kHoechstePaare)) genug_ = true;
        }
    }

    QImage umwandeln(const AVFrame* f) {
        if (!bgraWandlerFuer(skalierer_, f, sw_, sh_, SWS_AREA)) throw Videofehler::keinLeser("Bildformat nicht wandelbar");
        QImage bild = vorrat_->neu();
        // A turned picture is scaled into a scratch picture first, then turned into place.
        if (!lage_.aufrecht() && zwischen_.isNull()) zwischen_ = QImage(sw_, sh_, QImage::Format_RGB32);
        QImage& skaliert = lage_.aufrecht() ? bild : zwischen_;
        if (bild.isNull() || skaliert.isNull()) throw std::bad_alloc();
        uint8_t* ziel[4] = {skaliert.bits(), nullptr, nullptr, nullptr};
        const int linien[4] = {static_cast<int>(skaliert.bytesPerLine()), 0, 0, 0};
        if (sws_scale(skalierer_.get(), f->data, f->linesize, 0, f->height, ziel, linien) <= 0)
            throw Videofehler::keinLeser("Bildformat nicht wandelbar");
        if (!lage_.aufrecht()) lage_.aufrichten(zwischen_, bild);
        return bild;
    }

    AVFormatContext* b_;
    AVStream* strom_;
    int index_;
    double start_, sekunden_;
    const Grenzen& grenzen_;
    Bildlage lage_;
    int sw_ = 2, sh_ = 2;
    double dt_ = 1.0 / 30.0, tb_ = 0.0, null_ = 0.0, schritt_ = 1.0 / 30.0;

    std::vector<Zeitbild> paare_;
    int64_t k_ = 0;
    int64_t dekodiert_ = 0;
    bool genug_ = false;
    Rahmen aktuell_;
    bool hatAktuell_ = false;
    double tAktuell_ = 0.0, dauerAktuell_ = 0.0;
    QImage bildAktuell_;
    Skalierer skalierer_;
    std::unique_ptr<Bildvorrat> vorrat_;
    QImage zwischen_;
};

}  // namespace

double dauer(const std::filesystem::path& datei, const Grenzen& grenzen) {
    try {
        Behaelter b = dateiOeffnen(datei, grenzen);
        const int index = ersterBildstrom(b.get());
        if (index < 0) throw Videofehler::keinBild();
        const AVCodecParameters* cp = b->streams[index]->codecpar;
        bildgroessePruefen(cp->width, cp->height, grenzen);
        double d = kopfdauer(b.get());
        if (!(d >= 0)) d = durchsuchen(b.get());
        dauerPruefen(d, grenzen);
        return d;
    } catch (const std::bad_alloc&) {
        throw Videofehler::keinLeser("nicht genug Speicher");
    }
}

Ergebnis lesen(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
               const Grenzen& grenzen) {
    if (!(start >= 0 && start <= grenzen.sekunden) || !(sekunden >= 0 && sekunden <= grenzen.abschnitt))
        throw Videofehler::keinLeser("ungültiger Abschnitt");
    if (!(abtastrate >= 1000 && abtastrate <= 768000)) throw Videofehler::keinLeser("ungültige Abtastrate");
    try {
        Ergebnis e;
        e.bilderJeSekunde = bildrate(sekunden);
        {
            Behaelter b = dateiOeffnen(datei, grenzen);
            const int index = ersterBildstrom(b.get());
            if (index < 0) throw Videofehler::keinBild();
            // Without a duration in the headers the section's own cap holds.
            const double d = kopfdauer(b.get());
            if (d >= 0) dauerPruefen(d, grenzen);
            Bildleser leser(b.get(), index, start, sekunden, e.bilderJeSekunde, grenzen);
            std::vector<Zeitbild> paare = leser.lesen();
            if (paare.empty()) throw Videofehler::keinBild();
            e.bilder = gleichmaessig(paare, sekunden, e.bilderJeSekunde);
        }
        const int64_t n = std::llround(sekunden * abtastrate);
        e.ton = tonLesen(datei, start, sekunden, abtastrate, n, grenzen);
        return e;
    } catch (const std::bad_alloc&) {
        throw Videofehler::keinLeser("nicht genug Speicher");
    }
}

int64_t bildanzahl(double sekunden, double fps) {
    const double x = sekunden * fps;
    if (!(x >= 0.5)) return 1;  // not-a-number too
    // No caller comes near this; it only keeps a wild argument from allocating.
    constexpr double kHoechstens = 1.0e6;
    return std::llround(std::min(x, kHoechstens));
}

double bildrate(double sekunden) {
    if (sekunden >= 0.1) return std::min(30.0, 600.0 / sekunden);
    return 30.0;
}

Groesse ausgabegroesse(double w, double h) {
    const double s = w >= 1.0 ? std::min(1.0, static_cast<double>(kBreite) / w) : 1.0;
    auto gerade = [&](double seite) {
        const double halb = seite * s / 2.0;
        if (!(halb >= 1.0)) return 2;  // not-a-number too
        return static_cast<int>(2 * std::llround(std::min(halb, 1.0e6)));
    };
    return {gerade(w), gerade(h)};
}

std::vector<size_t> gleichmaessigeAuswahl(const std::vector<double>& zeiten, double sekunden, double fps) {
    std::vector<size_t> auswahl;
    if (zeiten.empty()) return auswahl;
    const int64_t m = bildanzahl(sekunden, fps);
    auswahl.reserve(static_cast<size_t>(m));
    size_t j = 0;
    for (int64_t i = 0; i < m; ++i) {
        const double ziel = static_cast<double>(i) / fps;
        while (j + 1 < zeiten.size() && std::abs(zeiten[j + 1] - ziel) <= std::abs(zeiten[j] - ziel)) ++j;
        auswahl.push_back(j);
    }
    return auswahl;
}

std::vector<QImage> gleichmaessig(const std::vector<Zeitbild>& bilder, double sekunden, double fps) {
    std::vector<double> zeiten;
    zeiten.reserve(bilder.size());
    for (const Zeitbild& b : bilder) zeiten.push_back(b.zeit);
    std::vector<QImage> aus;
    for (size_t i : gleichmaessigeAuswahl(zeiten, sekunden, fps)) aus.push_back(bilder[i].bild);
    return aus;
}

}  // namespace Videodatei
