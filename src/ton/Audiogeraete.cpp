/*
 * Turns the entries of a device source into a sorted list, answers lookups by uid or id, and
 * reports changes by polling. Overloads without a source use `systemGeraete()`. Lookups query the
 * source anew on each call, while a watcher keeps the last list and `kennung` to compare with. Its
 * handler runs on the watcher's own thread when the timed loop finds a difference.
 */
#include "Audiogeraete.h"

#include <algorithm>
#include <cstdlib>

namespace Audiogeraete {

namespace {

// Decodes UTF-8 leniently: a broken byte stands for itself.
std::u32string zeichen(std::string_view s) {
    std::u32string z;
    z.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an invalid lead.
        int laenge = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (laenge == 0 || i + laenge > s.size()) {
            z.push_back(b);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For C3 A9 it leaves 3, and the loop
        // makes (3 << 6) | 0x29 = 0xE9, "é".
        char32_t c = laenge == 1 ? b : b & (0x7F >> laenge);
        bool gut = true;
        for (int k = 1; k < laenge; ++k) {
            const auto f = static_cast<unsigned char>(s[i + k]);
            if ((f & 0xC0) != 0x80) gut = false;
            c = (c << 6) | (f & 0x3F);
        }
        if (!gut) {
            z.push_back(b);
            // Only the lead byte is consumed, so the bytes after it are decoded afresh and a valid
            // character among them is not lost.
            ++i;
            continue;
        }
        z.push_back(c);
        i += static_cast<size_t>(laenge);
    }
    return z;
}

// Lower case for ASCII and Latin-1 letters.
char32_t klein(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// Latin-1 letters without their accents, for the primary order.
char32_t grundbuchstabe(char32_t c) {
    // Expects a character already through `klein`: the table covers only 0xE0 to 0xFF, so an
    // accented capital would pass unchanged.
    if (c < 0xE0 || c > 0xFF) return c;
    static constexpr char32_t tafel[32] = {
        U'a', U'a', U'a', U'a', U'a', U'a', 0xE6, U'c', U'e', U'e', U'e', U'e', U'i', U'i', U'i', U'i',
        0xF0, U'n', U'o', U'o', U'o', U'o', U'o', 0xF7, U'o', U'u', U'u', U'u', U'u', U'y', 0xFE, U'y'};
    return tafel[c - 0xE0];
}

// Three-way result of -1, 0 or 1; when one text is the start of the other, the shorter comes
// first.
int vergleiche(const std::u32string& a, const std::u32string& b, bool akzente) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char32_t x = klein(a[i]), y = klein(b[i]);
        if (!akzente) {
            x = grundbuchstabe(x);
            y = grundbuchstabe(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::string uid(std::string_view hostApi, std::string_view name) {
    std::string u(hostApi);
    u += ':';
    u += name;
    return u;
}

// Accents only break ties: "École" sorts before "Edel" because c < d, but after "Ecole", which is
// equal in the first pass. Names differing only in case are equivalent here.
bool vorNamen(std::string_view a, std::string_view b) {
    const std::u32string x = zeichen(a), y = zeichen(b);
    const int grob = vergleiche(x, y, false);
    if (grob != 0) return grob < 0;
    return vergleiche(x, y, true) < 0;
}

std::vector<Audiogeraet> alle(Geraetequelle& quelle) {
    std::vector<Audiogeraet> liste;
    const auto eintraege = quelle.eintraege();
    if (!eintraege) return liste;
    for (const auto& e : *eintraege) {
        // Clamped one by one, so a negative count on one side cannot cancel the channels of the
        // other: -1 and 2 give 0 and 2, and the device stays.
        const int64_t ein = std::max<int64_t>(e.eingaenge, 0);
        const int64_t aus = std::max<int64_t>(e.ausgaenge, 0);
        if (ein + aus < 1) continue;
        liste.push_back({e.id, uid(e.hostApi, e.name), e.name, ein, aus});
    }
    // Stable, so devices with equivalent names keep the source's order and an unchanged system
    // gives an equal list at each poll.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Audiogeraet& a, const Audiogeraet& b) { return vorNamen(a.name, b.name); });
    return liste;
}

std::vector<Audiogeraet> alle() { return alle(systemGeraete()); }

std::optional<uint32_t> id(std::string_view gesucht, Geraetequelle& quelle) {
    if (gesucht.empty()) return std::nullopt;
    // With duplicate uids the first in sorted order wins; devices without channels are not found.
    for (const auto& g : alle(quelle))
        if (g.uid == gesucht) return g.id;
    return std::nullopt;
}

std::optional<uint32_t> id(std::string_view gesucht) { return id(gesucht, systemGeraete()); }

std::optional<std::string> text(uint32_t gesucht, Textart art, Geraetequelle& quelle) {
    const auto eintraege = quelle.eintraege();
    if (!eintraege) return std::nullopt;
    // Searches the raw entries, so unlike the lookup by uid it also answers for a device without
    // channels.
    for (const auto& e : *eintraege)
        if (e.id == gesucht) return art == Textart::name ? e.name : uid(e.hostApi, e.name);
    return std::nullopt;
}

std::optional<std::string> text(uint32_t gesucht, Textart art) { return text(gesucht, art, systemGeraete()); }

std::optional<int64_t> puffer(uint32_t gesucht, Geraetequelle& quelle) { return quelle.puffer(gesucht); }

std::optional<int64_t> puffer(uint32_t gesucht) { return puffer(gesucht, systemGeraete()); }

std::optional<uint32_t> standardAusgang(Geraetequelle& quelle) { return quelle.standardAusgang(); }

std::optional<uint32_t> standardEingang(Geraetequelle& quelle) { return quelle.standardEingang(); }

void beobachten(std::function<void()> handler) {
    beobachten(std::move(handler), systemGeraete(), std::chrono::milliseconds(2000));
}

// Watches added here cannot be removed singly; they run until the process exits.
void beobachten(std::function<void()> handler, Geraetequelle& quelle, std::chrono::milliseconds takt) {
    static std::mutex sperre;
    static auto* waechter = new std::vector<std::unique_ptr<Geraetewaechter>>;
    std::lock_guard<std::mutex> l(sperre);
    waechter->push_back(std::make_unique<Geraetewaechter>(quelle, std::move(handler), takt));
    // Registered after the first source was made, so at exit the watches
    // stop before the sources and the libraries' own statics go.
    static const bool amEnde = (std::atexit([] {
                                    std::lock_guard<std::mutex> l(sperre);
                                    waechter->clear();
                                }),
                                true);
    (void)amEnde;
}

}  // namespace Audiogeraete

// Takes the starting state without a thread, so a later check reports only what changed since
// construction. The nullptr parameter merely selects this overload.
Geraetewaechter::Geraetewaechter(Geraetequelle& quelle, std::function<void()> handler, std::nullptr_t)
    : quelle_(quelle), handler_(std::move(handler)) {
    liste_ = Audiogeraete::alle(quelle_);
    kennung_ = quelle_.kennung();
}

Geraetewaechter::Geraetewaechter(Geraetequelle& quelle, std::function<void()> handler,
                                 std::chrono::milliseconds takt)
    : Geraetewaechter(quelle, std::move(handler), nullptr) {
    // Started after the delegated constructor has filled `liste_` and `kennung_`, so the thread
    // finds a complete state to compare with.
    faden_ = std::thread([this, takt] {
        std::unique_lock<std::mutex> l(sperre_);
        // Returns false when `takt` has passed and true once `ende_` is set; a spurious wake-up
        // does not cause an early check.
        while (!wecker_.wait_for(l, takt, [this] { return ende_; })) {
            // Released during the check so that the destructor can set `ende_` while a query or
            // the handler is running.
            l.unlock();
            pruefen();
            l.lock();
        }
    });
}

Geraetewaechter::~Geraetewaechter() {
    {
        std::lock_guard<std::mutex> l(sperre_);
        // Set under the lock, or the notification could fall between the thread's test of `ende_`
        // and its sleep, delaying the end by a whole `takt`.
        ende_ = true;
    }
    wecker_.notify_all();
    // Waits for a running check to finish, handler included, so the handler must not destroy its
    // own watcher. A watcher built without a thread has nothing to join.
    if (faden_.joinable()) faden_.join();
}

void Geraetewaechter::pruefen() {
    auto liste = Audiogeraete::alle(quelle_);
    auto kennung = quelle_.kennung();
    // A source that gives no entries counts as an empty list, so losing a filled list is reported,
    // and so is its return.
    if (liste == liste_ && kennung == kennung_) return;
    // The new state is stored before the call, so the same change is not reported twice.
    liste_ = std::move(liste);
    kennung_ = std::move(kennung);
    if (handler_) handler_();
}
