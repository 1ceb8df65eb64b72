// The crate's writing side: new records through hidden temporary files, the
// Trash, and the once-per-root seeding from the application's resources.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QtGlobal>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Lesedatei.h"
#include "Plattenkiste.h"
#include "WavDatei.h"

namespace fs = std::filesystem;

// The start records live in an object of the static library that nothing else
// names; calling its initialiser keeps the linker from dropping it.
static void plattenRessourcen() { Q_INIT_RESOURCE(vindora_platten); }

namespace Plattenkiste {

namespace {

fs::path plattenkisteAblagePfadAus(const QString& s) { return fs::path(QFile::encodeName(s).toStdString()); }
QString textAus(const fs::path& p) { return QFile::decodeName(QByteArray(p.c_str())); }

std::string fehlertext(int nummer) { return std::generic_category().message(nummer); }

bool vorhanden(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void entfernenStill(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Renames without ever replacing an existing name. Returns 0 or the errno.
int umbenennenOhneErsetzen(const fs::path& von, const fs::path& nach) {
    if (::renameat2(AT_FDCWD, von.c_str(), AT_FDCWD, nach.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int fehler = errno;
    if (fehler != EINVAL && fehler != ENOSYS && fehler != ENOTSUP) return fehler;
    // File systems without the flag: a hard link refuses an existing name too.
    if (::link(von.c_str(), nach.c_str()) == 0) {
        ::unlink(von.c_str());
        return 0;
    }
    fehler = errno;
    if (fehler != EPERM && fehler != ENOTSUP && fehler != EOPNOTSUPP) return fehler;
    // Neither (FAT and the like): look first. Only a file made in between is at risk.
    if (vorhanden(nach)) return EEXIST;
    return ::rename(von.c_str(), nach.c_str()) == 0 ? 0 : errno;
}

// A hidden ".neu-" + UUID + ".wav" in `ordner`, created exclusively and empty.
fs::path neueVerborgeneDatei(const fs::path& ordner, const std::string& fuer) {
    int fehler = EEXIST;
    for (int versuch = 0; versuch < 4 && fehler == EEXIST; ++versuch) {
        const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        const fs::path p = ordner / (".neu-" + uuid + ".wav");
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return p;
        }
        fehler = errno;
    }
    throw KistenFehler::schreiben(fuer, fehlertext(fehler));
}

// The content reaches the disk before its name becomes a record.
void sichern(const fs::path& p, const std::string& fuer) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw KistenFehler::schreiben(fuer, fehlertext(errno));
    const int ergebnis = ::fsync(fd);
    const int fehler = errno;
    ::close(fd);
    if (ergebnis != 0 && fehler != EINVAL && fehler != EROFS) throw KistenFehler::schreiben(fuer, fehlertext(fehler));
}

// The home Trash with its two folders, made the way the Trash wants them.
// QFile::moveToTrash, when it cannot make them, moves the file into the
// working directory and reports success; asking first avoids that.
bool papierkorbBereit() {
    const QString daten = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (daten.isEmpty() || QDir::isRelativePath(daten)) return false;
    std::error_code ec;
    fs::create_directories(plattenkisteAblagePfadAus(daten), ec);
    const fs::path korb = plattenkisteAblagePfadAus(daten) / "Trash";
    for (const fs::path& p : {korb, korb / "files", korb / "info"}) {
        if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (!fs::is_directory(p, ec)) return false;
    }
    return true;
}

// Undoes a move into the working directory (see above).
void zurueckholen(const QString& verirrt, const fs::path& datei) {
    std::error_code ec;
    const fs::path hier = fs::current_path(ec);
    if (ec) return;
    const fs::path weg = hier / plattenkisteAblagePfadAus(verirrt);
    if (umbenennenOhneErsetzen(weg, datei) != 0) return;
    entfernenStill(hier / "info" / (weg.filename().string() + ".trashinfo"));
    entfernenStill(hier / "info");
    entfernenStill(hier / "files");
}

void bytesSchreiben(const fs::path& nach, const char* daten, int64_t anzahl) {
    std::ofstream aus(nach, std::ios::binary | std::ios::trunc);
    if (!aus) throw std::runtime_error(fehlertext(errno));
    aus.write(daten, static_cast<std::streamsize>(anzahl));
    aus.close();
    if (!aus) throw std::runtime_error(fehlertext(EIO));
}

}  // namespace

bool wegwerfen(const fs::path& datei) {
    if (!vorhanden(datei) || !papierkorbBereit()) return false;
    QString imKorb;
    if (!QFile::moveToTrash(textAus(datei), &imKorb)) return false;
    if (QDir::isRelativePath(imKorb)) {
        zurueckholen(imKorb, datei);
        return false;
    }
    return true;
}

bool loeschen(const fs::path& datei) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(datei, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return false;
    return fs::remove(datei, ec) && !ec;
}

Ablage ablegen(int64_t teller, int64_t fach, std::string_view name, const Schreiber& schreiben) {
    const fs::path ordner = fachOrdner(teller, fach);
    if (!fachGueltig(fach)) throw KistenFehler::ordner(ordner, "kein Fach der Plattenkiste");
    const std::string wunsch = sauberName(name);
    const std::string wunschDatei = wunsch + ".wav";

    std::error_code ec;
    fs::create_directories(ordner, ec);
    if (ec) throw KistenFehler::ordner(ordner, ec.message());

    const fs::path neu = neueVerborgeneDatei(ordner, wunschDatei);
    try {
        schreiben(neu);
        sichern(neu, wunschDatei);
    } catch (const KistenFehler&) {
        entfernenStill(neu);
        throw;
    } catch (const std::exception& e) {
        entfernenStill(neu);
        throw KistenFehler::schreiben(wunschDatei, e.what());
    } catch (...) {
        entfernenStill(neu);
        throw KistenFehler::schreiben(wunschDatei, fehlertext(EIO));
    }

    // The record before this write; the new file must not count as it.
    std::optional<fs::path> alte = platteIn(ordner);

    // Under a name that is free now: the old record and any other file keep theirs.
    fs::path ziel;
    for (int nummer = 1; nummer <= 999 && ziel.empty(); ++nummer) {
        const fs::path kandidat =
            ordner / (nummer == 1 ? wunschDatei : wunsch + " " + std::to_string(nummer) + ".wav");
        const int fehler = umbenennenOhneErsetzen(neu, kandidat);
        if (fehler == 0) {
            ziel = kandidat;
        } else if (fehler != EEXIST) {
            entfernenStill(neu);
            throw KistenFehler::ablegen(wunschDatei, fehlertext(fehler));
        }
    }
    if (ziel.empty()) {
        entfernenStill(neu);
        throw KistenFehler::ablegen(wunschDatei, fehlertext(EEXIST));
    }

    if (alte && !wegwerfen(*alte)) {
        if (vorhanden(*alte)) {
            // Keep the slot as it was rather than hold two records.
            entfernenStill(ziel);
            throw KistenFehler::papierkorb(alte->filename().string());
        }
        alte.reset();  // gone meanwhile
    }

    // The former record held the wanted name: take it over now.
    if (ziel.filename() != wunschDatei && umbenennenOhneErsetzen(ziel, ordner / wunschDatei) == 0)
        ziel = ordner / wunschDatei;
    return Ablage{ziel, alte};
}

Ablage ablegenKopie(int64_t teller, int64_t fach, std::string_view name, const fs::path& quelle,
                    int64_t hoechstens) {
    const std::string quellText = quelle.filename().string();
    // Opened without waiting and then checked (Lesedatei): a pipe put in the
    // source's place would otherwise block the copy.
    std::optional<Lesedatei> ein;
    try {
        ein.emplace(quelle);
    } catch (const fs::filesystem_error& e) {
        throw KistenFehler::lesen(quellText, e.code().message());
    }
    if (ein->groesse() > static_cast<uint64_t>(hoechstens)) throw KistenFehler::zuGross(quellText);

    return ablegen(teller, fach, name, [&](const fs::path& neu) {
        std::ofstream aus(neu, std::ios::binary | std::ios::trunc);
        if (!aus) throw std::runtime_error(fehlertext(errno));
        std::vector<char> puffer(1 << 20);
        int64_t kopiert = 0;
        for (;;) {
            size_t n = 0;
            try {
                n = ein->liesBis(static_cast<uint64_t>(kopiert), puffer.data(), puffer.size());
            } catch (const fs::filesystem_error& e) {
                throw KistenFehler::lesen(quellText, e.code().message());
            }
            if (n == 0) break;
            // The file may have grown since it was measured.
            kopiert += static_cast<int64_t>(n);
            if (kopiert > hoechstens) throw KistenFehler::zuGross(quellText);
            aus.write(puffer.data(), static_cast<std::streamsize>(n));
            if (!aus) throw std::runtime_error(fehlertext(EIO));
        }
        aus.close();
        if (!aus) throw std::runtime_error(fehlertext(EIO));
    });
}

Ablage ablegenWerte(int64_t teller, int64_t fach, std::string_view name, std::span<const float> werte,
                    double abtastrate) {
    return ablegen(teller, fach, name,
                   [&](const fs::path& neu) { WavDatei::schreibe(werte, abtastrate, neu); });
}

namespace {

QStringList wavRessourcen(const QString& quelle) {
    return QDir(quelle).entryList({QStringLiteral("*.wav")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
}

// Copies one resource into an empty slot. Errors are ignored: seeding never fails.
void einsortieren(int64_t teller, int64_t fach, const QString& quelle, const QString& eintrag, const QString& name) {
    QFile datei(QDir(quelle).filePath(eintrag));
    if (!datei.open(QIODevice::ReadOnly) || datei.size() > kHoechstensKopieBytes) return;
    const QByteArray bytes = datei.readAll();
    try {
        ablegen(teller, fach, name.toStdString(),
                [&](const fs::path& neu) { bytesSchreiben(neu, bytes.constData(), bytes.size()); });
    } catch (const KistenFehler&) {
    }
}

// Writes a marker in the root, replacing a file or link of that name but never
// writing through a link. Errors are ignored; the next start tries again.
void merkerSchreiben(const std::string& name, std::string_view text) {
    const fs::path r = ordner();
    std::error_code ec;
    fs::create_directories(r, ec);
    if (ec) return;
    try {
        const fs::path neu = neueVerborgeneDatei(r, name);
        try {
            bytesSchreiben(neu, text.data(), static_cast<int64_t>(text.size()));
        } catch (const std::exception&) {
            entfernenStill(neu);
            return;
        }
        fs::rename(neu, r / name, ec);
        if (ec) entfernenStill(neu);
    } catch (const KistenFehler&) {
    }
}

}  // namespace

void grundausstattung(const QString& quelle) {
    if (vorhanden(ordner() / ".grundausstattung")) return;
    for (const QString& eintrag : wavRessourcen(quelle)) {
        const QString b = eintrag.chopped(4);
        if (b.size() < 2 || b[0] < QLatin1Char('1') || b[0] > QLatin1Char('4') || b[1] != QLatin1Char(' ')) continue;
        const int64_t teller = b[0].unicode() - u'1';
        if (datei(teller, 0)) continue;
        einsortieren(teller, 0, quelle, eintrag, b.mid(2));
    }
    merkerSchreiben(".grundausstattung", kGrundausstattungText);
}

void beispielplatten(const QString& quelle) {
    if (vorhanden(ordner() / ".beispielplatten")) return;
    static const QRegularExpression muster(QStringLiteral("^([1-4])-([2-8]) "));
    for (const QString& eintrag : wavRessourcen(quelle)) {
        const QString b = eintrag.chopped(4);
        const QRegularExpressionMatch treffer = muster.match(b);
        if (!treffer.hasMatch()) continue;
        const int64_t teller = treffer.captured(1).toInt() - 1;
        const int64_t fach = treffer.captured(2).toInt() - 1;
        if (datei(teller, fach)) continue;
        einsortieren(teller, fach, quelle, eintrag, b.mid(treffer.capturedEnd(0)));
    }
    merkerSchreiben(".beispielplatten", kBeispielplattenText);
}

void grundausstattung() {
    plattenRessourcen();
    grundausstattung(kRessourcen);
}

void beispielplatten() {
    plattenRessourcen();
    beispielplatten(kRessourcen);
}

}  // namespace Plattenkiste
