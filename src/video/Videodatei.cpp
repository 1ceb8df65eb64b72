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
#include <libavutil/imgutils.h>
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

std::string decoderFehlt(AVCodecID codec) {
    return std::string("kein Decoder für „") + ff::avcodec_get_name(codec) + "“";
}

void bildgroessePruefen(int breite, int hoehe, const Grenzen& grenzen) {
    if (breite <= 0 || hoehe <= 0) throw Videofehler::keinLeser("Datei beschädigt (Bildgröße unbekannt)");
    if (breite > grenzen.seite || hoehe > grenzen.seite)
        throw Videofehler::keinLeser("Bild größer als " + std::to_string(grenzen.seite) + " Pixel");
}

// The end of the last packet, for files whose header names no duration. A
// stretch of `ohneBild` bytes without any packet ends the search: a
// zero-filled tail holds no picture.
double durchsuchen(AVFormatContext* b, const Grenzen& grenzen) {
    const double null = ursprung(b);
    double ende = std::numeric_limits<double>::quiet_NaN();
    Paket paket(ff::av_packet_alloc());
    if (!paket) throw std::bad_alloc();
    wacheScharf(b, grenzen.ohneBild);
    while (ff::av_read_frame(b, paket.get()) >= 0) {
        wacheNuetzlich(b);
        const AVStream* s = b->streams[paket->stream_index];
        const int64_t ts = paket->pts != AV_NOPTS_VALUE ? paket->pts : paket->dts;
        if (ts != AV_NOPTS_VALUE) {
            const double t = static_cast<double>(ts + std::max<int64_t>(paket->duration, 0)) * av_q2d(s->time_base) - null;
            if (!(t <= ende)) ende = t;
        }
        ff::av_packet_unref(paket.get());
    }
    return ende;
}

// The duration the headers name; not-a-number when they name none. A
// length FFmpeg only guessed from the bit rate and the file's size is none:
// a file padded with zeros would seem days long.
double kopfdauer(const AVFormatContext* b) {
    if (b->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return std::numeric_limits<double>::quiet_NaN();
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

// Millions, for messages.
std::string millionen(double n) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3g", n / 1e6);
    return t;
}

// Bytes of one decoded picture of the stream (4 a pixel when the format is unknown).
int64_t dekoderBildBytes(const AVCodecParameters* cp) {
    const int n = ff::av_image_get_buffer_size(static_cast<AVPixelFormat>(cp->format), cp->width, cp->height, 1);
    return n > 0 ? n : int64_t{4} * cp->width * cp->height;
}

// Decoder threads: two, the cores the budget counts on; one when each
// thread's own pictures would not fit the decoder's memory.
int dekoderFaeden(int64_t bildBytes, const Grenzen& grenzen) {
    const int kerne = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
    return kerne > 1 && bildBytes * 5 <= grenzen.dekoderBytes ? kerne : 1;
}

// Decodes the section and lays its pictures on the output rate, like a
// player sampling the track every `dt` seconds: output k shows the latest
// decoded picture whose time is not after start + k dt. Each source picture
// is scaled (and turned upright) once, however often it is shown. Reading
// stops as soon as every output is decided. With a codec whose pictures
// stand alone (Motion JPEG and the like) a picture no output shows is not
// decoded at all.
class Bildleser {
public:
    Bildleser(AVFormatContext* b, int index, double start, double sekunden, double fps, const Grenzen& grenzen)
        : b_(b), strom_(b->streams[index]), index_(index), start_(start), sekunden_(sekunden), grenzen_(grenzen) {
        const AVCodecParameters* cp = strom_->codecpar;
        if (!ff::avcodec_find_decoder(cp->codec_id)) throw Videofehler::keinLeser(decoderFehlt(cp->codec_id));
        bildgroessePruefen(cp->width, cp->height, grenzen);
        double nw = cp->width;
        const double nh = cp->height;
        const AVRational sar = ff::av_guess_sample_aspect_ratio(b, strom_, nullptr);
        if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) nw = nw * sar.num / sar.den;
        size_t groesse = 0;
        const uint8_t* matrix = ff::av_stream_get_side_data(strom_, AV_PKT_DATA_DISPLAYMATRIX, &groesse);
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
        const AVRational rate = ff::av_guess_frame_rate(b, strom_, nullptr);
        const double quellrate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
        schritt_ = quellrate > 0 ? 1.0 / quellrate : dt_;
        // The outputs: k dt for every k with k dt < sekunden, and at least one.
        ausgaben_ = 1;
        while (ausgaben_ <= kHoechstePaare && static_cast<double>(ausgaben_) * dt_ < sekunden_) ++ausgaben_;
        letzteAusgabe_ = start_ + static_cast<double>(std::max<int64_t>(ausgaben_ - 1, 0)) * dt_;

        const AVCodecDescriptor* art = ff::avcodec_descriptor_get(cp->codec_id);
        nurNoetige_ = art && (art->props & AV_CODEC_PROP_INTRA_ONLY);
        // What decoding the section costs, before any of it: pictures a second
        // times their size. A codec whose pictures stand alone decodes at most
        // one picture per output; any other decodes every picture.
        bildPixel_ = static_cast<double>(cp->width) * cp->height;
        // The stream's average rate when it has one: a variable rate's finest
        // time step says nothing about how many pictures there are.
        const AVRational mittel = strom_->avg_frame_rate;
        const double durchschnitt = mittel.num > 0 && mittel.den > 0 ? av_q2d(mittel) : quellrate;
        const double jeSekunde = nurNoetige_ && durchschnitt > fps ? fps : durchschnitt;
        if (jeSekunde * bildPixel_ > static_cast<double>(grenzen.pixelJeSekunde))
            throw zuAufwendig(jeSekunde, cp->width, cp->height);
        pixelBudget_ = static_cast<double>(grenzen.pixelJeSekunde) * std::max(sekunden_, 1.0);
        bildBytes_ = dekoderBildBytes(cp);
        faeden_ = dekoderFaeden(bildBytes_, grenzen);
        speicherPruefen(1);
        // Room for the pictures the decoder may hold back, then the allowance.
        ohneBild_ = grenzen.ohneBild + (faeden_ + 2) * int64_t{4} * cp->width * cp->height;
    }

    std::vector<Zeitbild> lesen() {
        for (unsigned i = 0; i < b_->nb_streams; ++i)
            if (static_cast<int>(i) != index_) b_->streams[i]->discard = AVDISCARD_ALL;
        Dekoder dek = dekoderOeffnen(strom_, faeden_);
        if (!dek) throw Videofehler::keinLeser(decoderFehlt(strom_->codecpar->codec_id));
        if (start_ > 0)
            ff::av_seek_frame(b_, -1, static_cast<int64_t>(std::llround((start_ + null_) * AV_TIME_BASE)),
                              AVSEEK_FLAG_BACKWARD);
        Paket paket(ff::av_packet_alloc());
        Paket gehalten(ff::av_packet_alloc());
        Rahmen rahmen(ff::av_frame_alloc());
        aktuell_.reset(ff::av_frame_alloc());
        if (!paket || !gehalten || !rahmen || !aktuell_) throw std::bad_alloc();

        auto abholen = [&] {
            while (!genug_) {
                const int r = ff::avcodec_receive_frame(dek.get(), rahmen.get());
                if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
                if (r == AVERROR_INVALIDDATA) continue;  // a damaged picture is left out
                if (r < 0) throw Videofehler::keinLeser("Bild nicht dekodierbar");
                if (!erstesBild_) {
                    erstesBild_ = true;
                    // The stream's own count of reference pictures is known now.
                    speicherPruefen(std::max(dek->refs, 1));
                }
                wacheNuetzlich(b_);
                neu(rahmen.get());
                ff::av_frame_unref(rahmen.get());
            }
        };
        auto senden = [&](AVPacket* p) {
            const int s = ff::avcodec_send_packet(dek.get(), p);
            ff::av_packet_unref(p);
            if (s < 0 && s != AVERROR_INVALIDDATA && s != AVERROR(EAGAIN))
                throw Videofehler::keinLeser("Bild nicht dekodierbar");
            abholen();
        };
        bool haelt = false;
        double tGehalten = 0.0;
        int lesefehler = 0;
        bool abgebrochen = false;
        wacheScharf(b_, ohneBild_);
        while (!genug_ && !geplant_) {
            const int r = ff::av_read_frame(b_, paket.get());
            if (r < 0) {
                if (wacheAusgeloest(b_)) abgebrochen = true;
                else if (r != AVERROR_EOF && r != AVERROR_INVALIDDATA) lesefehler = r;  // else the end, or a damaged tail
                break;
            }
            if (paket->stream_index != index_) {
                ff::av_packet_unref(paket.get());
                continue;
            }
            ++pakete_;
            if (!nurNoetige_) {
                senden(paket.get());
                continue;
            }
            // One packet is held back until the next one's time says whether
            // any output shows it.
            const double t = paketZeit(paket.get());
            if (haelt) {
                if (!(t >= tGehalten) || planen(t)) senden(gehalten.get());
                else
                    ff::av_packet_unref(gehalten.get());
                haelt = false;
            }
            if (std::isnan(t)) {
                senden(paket.get());
            } else {
                ff::av_packet_move_ref(gehalten.get(), paket.get());
                tGehalten = t;
                haelt = true;
            }
        }
        if (haelt) {
            if (!genug_ && !abgebrochen && !lesefehler && planen(std::numeric_limits<double>::infinity()))
                senden(gehalten.get());
            ff::av_packet_unref(gehalten.get());
        }
        if (!genug_ && !lesefehler && ff::avcodec_send_packet(dek.get(), nullptr) >= 0) abholen();
        if (lesefehler) throw Videofehler::keinLeser("Lesefehler in der Datei (" + text(lesefehler) + ")");
        if (!hatAktuell_) {
            if (abgebrochen) throw ohneDaten(ohneBild_);
            if (pakete_ > 0) throw Videofehler::keinLeser("Datei beschädigt (kein Bild dekodierbar)");
            throw Videofehler::keinLeser("Datei beschädigt (keine Bilddaten)");
        }
        // The last picture stands until its own end, or, when the plan gave it
        // every output left, until the section's end.
        if (!genug_)
            ausgeben(geplant_ ? std::numeric_limits<double>::infinity() : tAktuell_ + std::max(dauerAktuell_, 1e-6));
        return std::move(paare_);
    }

private:
    Videofehler zuAufwendig(double jeSekunde, int w, int h) const {
        char t[160];
        std::snprintf(t, sizeof t, "zu aufwendig (%.0f Bilder je Sekunde zu %d x %d Pixel, mehr als ", jeSekunde, w, h);
        return Videofehler::keinLeser(t + millionen(static_cast<double>(grenzen_.pixelJeSekunde)) +
                                      " Millionen Pixel je Sekunde)");
    }

    // The decoder holds its reference pictures, one in work per thread and
    // the one shown.
    void speicherPruefen(int referenzen) const {
        const int64_t bedarf = bildBytes_ * (referenzen + faeden_ + 1);
        if (bedarf > grenzen_.dekoderBytes)
            throw Videofehler::keinLeser("Bilder zu groß zum Dekodieren (" + menge(bedarf) + ", höchstens " +
                                         menge(grenzen_.dekoderBytes) + ")");
    }

    double paketZeit(const AVPacket* p) const {
        const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        return ts != AV_NOPTS_VALUE ? static_cast<double>(ts) * tb_ - null_ : std::numeric_limits<double>::quiet_NaN();
    }

    // Whether the held picture shows at any output when the next one starts
    // at `naechste`; the outputs it would show count as taken.
    bool planen(double naechste) {
        auto zeit = [&](int64_t k) { return start_ + static_cast<double>(k) * dt_; };
        if (plan_ >= ausgaben_ || !(zeit(plan_) < naechste - 1e-6)) return false;
        while (plan_ < ausgaben_ && zeit(plan_) < naechste - 1e-6) ++plan_;
        if (plan_ >= ausgaben_) geplant_ = true;
        return true;
    }

    void neu(AVFrame* f) {
        if (++dekodiert_ > grenzen_.quellbilder) throw Videofehler::keinLeser("zu viele Bilder im Abschnitt");
        bildgroessePruefen(f->width, f->height, grenzen_);
        // Pictures may grow or come faster than the headers said.
        pixel_ += static_cast<double>(f->width) * f->height;
        if (pixel_ > pixelBudget_)
            throw Videofehler::keinLeser("zu aufwendig (mehr als " + millionen(pixelBudget_) +
                                         " Millionen Pixel für den Abschnitt)");
        const int64_t ts = f->best_effort_timestamp;
        const double t = ts != AV_NOPTS_VALUE ? static_cast<double>(ts) * tb_ - null_
                                              : (hatAktuell_ ? tAktuell_ + dauerAktuell_ : start_);
        if (hatAktuell_) ausgeben(t);
        if (genug_) return;
        const double dauer = f->pkt_duration > 0 ? static_cast<double>(f->pkt_duration) * tb_ : schritt_;
        ff::av_frame_unref(aktuell_.get());
        ff::av_frame_move_ref(aktuell_.get(), f);
        hatAktuell_ = true;
        tAktuell_ = t;
        dauerAktuell_ = dauer;
        bildAktuell_ = QImage();
        // A picture at or after the last output decides it: the section is complete.
        if (t >= letzteAusgabe_ - 1e-6) {
            ausgeben(std::numeric_limits<double>::infinity());
            genug_ = true;
        }
    }

    // The current picture for every output before `bis` (section seconds from the file's origin).
    void ausgeben(double bis) {
        // A picture that starts within a microsecond of an output time counts as shown at it.
        while (!genug_ && k_ < ausgaben_ && start_ + static_cast<double>(k_) * dt_ < bis - 1e-6) {
            if (bildAktuell_.isNull()) bildAktuell_ = umwandeln(aktuell_.get());
            paare_.push_back({static_cast<double>(k_) * dt_, bildAktuell_});
            ++k_;
            if (paare_.size() > static_cast<size_t>(kHoechstePaare)) genug_ = true;
        }
        if (k_ >= ausgaben_) genug_ = true;
    }

    QImage umwandeln(const AVFrame* f) {
        if (!bgraWandlerFuer(skalierer_, f, sw_, sh_, SWS_AREA)) throw Videofehler::keinLeser("Bildformat nicht wandelbar");
        QImage bild = vorrat_->neu();
        // A turned picture is scaled into a scratch picture first, then turned into place.
        if (!lage_.aufrecht() && zwischen_.isNull()) zwischen_ = QImage(sw_, sh_, QImage::Format_RGB32);
        QImage& skaliert = lage_.aufrecht() ? bild : zwischen_;
        if (bild.isNull() || skaliert.isNull()) throw std::bad_alloc();
        if (!bgraSkalieren(skalierer_.get(), f, skaliert, platz_))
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
    int64_t ausgaben_ = 0;
    double letzteAusgabe_ = 0.0;
    bool nurNoetige_ = false;
    int64_t plan_ = 0;
    bool geplant_ = false;
    double bildPixel_ = 0.0, pixel_ = 0.0, pixelBudget_ = 0.0;
    int64_t bildBytes_ = 0;
    int faeden_ = 1;
    int64_t ohneBild_ = 0;
    int64_t pakete_ = 0;
    bool erstesBild_ = false;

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
    std::vector<uint8_t> platz_;  // swscale's output, with room behind it
};

}  // namespace

double dauer(const std::filesystem::path& datei, const Grenzen& grenzen) {
    try {
        Behaelter b = dateiOeffnen(datei, grenzen);
        const int index = ersterBildstrom(b.get());
        if (index < 0) throw Videofehler::keinBild();
        const AVCodecParameters* cp = b->streams[index]->codecpar;
        if (!ff::avcodec_find_decoder(cp->codec_id)) throw Videofehler::keinLeser(decoderFehlt(cp->codec_id));
        bildgroessePruefen(cp->width, cp->height, grenzen);
        double d = kopfdauer(b.get());
        if (!(d >= 0)) d = durchsuchen(b.get(), grenzen);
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
            if (paare.empty()) throw Videofehler::keinBild();  // a section after the last picture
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
    double s = w >= 1.0 ? std::min(1.0, static_cast<double>(kBreite) / w) : 1.0;
    if (h * s > kHoehe) s = static_cast<double>(kHoehe) / h;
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
