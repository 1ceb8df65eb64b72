// Makes the two manuals at build time from their text sources: German
// ("Vindora-Handbuch.pdf") and English ("Vindora-Manual.pdf"), with Qt's
// PDF writer. The text source is plain lines:
//   = title            == section            === subsection
//   - point            (a line of its own; "what: how" sets "what" in bold)
//   @tasten            the help window's points, section by section
//   @effekte           every effect of the menu, one line each, by group
//   anything else      a paragraph (consecutive lines join)
//
// Usage: vindora_handbuchmacher <text source> <PDF file> <title>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <cstdio>
#include <string_view>
#include <vector>

#include "Effekttabelle.h"
#include "HilfeAnsicht.h"

namespace {

// Keeps source text from being read as markup: "a < b" becomes "a &lt; b".
QString e(const QString& s) { return s.toHtmlEscaped(); }

// Escapes both halves itself, so callers pass plain text; text escaped beforehand would show its
// entities in the manual.
QString punkt(const QString& was, const QString& wie) {
    return QStringLiteral("<li><b>%1</b>: %2</li>").arg(e(was), e(wie));
}

QString tasten() {
    QString h;
    for (const HilfeAnsicht::Abschnitt& a : HilfeAnsicht::liste()) {
        h += QStringLiteral("<h3>%1</h3><ul>").arg(e(a.first));
        for (const HilfeAnsicht::Punkt& p : a.second) h += punkt(p.was, p.wie);
        h += QStringLiteral("</ul>");
    }
    return h;
}

QString effekte() {
    // Groups in the order they first appear, as the menu has them.
    std::vector<std::string_view> gruppen;
    for (const Effekttabelleneintrag& t : effekttabelle()) {
        // Skipping hidden effects before the group is noted means that a group with nothing but
        // hidden effects gets no heading.
        if (t.verborgen) continue;
        bool da = false;
        // Keeps the first occurrence only: categories in the order B, A, B give the groups B, A.
        for (std::string_view g : gruppen) da = da || g == t.kategorie;
        if (!da) gruppen.push_back(t.kategorie);
    }
    QString h;
    for (std::string_view g : gruppen) {
        // The length is passed along because a string_view need not end in a zero byte.
        h += QStringLiteral("<h3>%1</h3><ul>").arg(e(QString::fromUtf8(g.data(), static_cast<qsizetype>(g.size()))));
        // The whole table is scanned again for each group, so the effects of a group need not
        // stand together.
        for (const Effekttabelleneintrag& t : effekttabelle())
            if (!t.verborgen && t.kategorie == g)
                h += QStringLiteral("<li>%1</li>").arg(e(QString::fromUtf8(t.titel.data(), static_cast<qsizetype>(t.titel.size()))));
        h += QStringLiteral("</ul>");
    }
    return h;
}

// Goes through the source line by line with two pieces of pending state, the paragraph being
// collected and whether a list is open. A point ends the paragraph and any other line closes the
// list, so at most one of them is pending at a time.
QString html(const QString& quelle) {
    QString h;
    QString absatz;
    bool liste = false;
    // Does nothing when no text is pending, so each branch may call it freely and no empty
    // paragraphs arise. The text is collected raw and escaped only here.
    const auto absatzEnde = [&] {
        if (!absatz.isEmpty()) h += QStringLiteral("<p>%1</p>").arg(e(absatz));
        absatz.clear();
    };
    const auto listeEnde = [&] {
        if (liste) h += QStringLiteral("</ul>");
        liste = false;
    };
    for (const QString& roh : quelle.split(QLatin1Char('\n'))) {
        // Also drops the carriage return of CRLF sources and allows indented markers.
        const QString z = roh.trimmed();
        if (z.startsWith(QLatin1String("- "))) {
            absatzEnde();
            if (!liste) h += QStringLiteral("<ul>");
            liste = true;
            const QString text = z.mid(2);
            const qsizetype d = text.indexOf(QLatin1String(": "));
            // Splits at the first ": " only. "Taste R: Aufnahme" gives d = 7, so "Taste R" goes in
            // bold and the rest starts at 9. With no separator (-1) or nothing ahead of it (0) the
            // whole text becomes a plain point.
            h += d > 0 ? punkt(text.left(d), text.mid(d + 2)) : QStringLiteral("<li>%1</li>").arg(e(text));
            continue;
        }
        // Blank lines come here too, so a blank line between two points makes two lists, and text
        // after a point starts a paragraph instead of continuing the point.
        listeEnde();
        if (z.isEmpty()) {
            absatzEnde();
        } else if (z.startsWith(QLatin1String("=== "))) {
            // The space in each prefix keeps the three levels apart, so the order of these tests
            // does not matter. A line such as "==Titel" without the space ends up as paragraph
            // text.
            absatzEnde();
            h += QStringLiteral("<h3>%1</h3>").arg(e(z.mid(4)));
        } else if (z.startsWith(QLatin1String("== "))) {
            absatzEnde();
            h += QStringLiteral("<h2>%1</h2>").arg(e(z.mid(3)));
        } else if (z.startsWith(QLatin1String("= "))) {
            absatzEnde();
            h += QStringLiteral("<h1>%1</h1>").arg(e(z.mid(2)));
        } else if (z == QLatin1String("@tasten")) {
            absatzEnde();
            h += tasten();
        } else if (z == QLatin1String("@effekte")) {
            absatzEnde();
            h += effekte();
        } else {
            // Joins source lines with one space, so line breaks in the source do not show in the
            // manual.
            absatz += (absatz.isEmpty() ? QString() : QStringLiteral(" ")) + z;
        }
    }
    // Closes what the last line left pending; a source need not end with a blank line.
    listeEnde();
    absatzEnde();
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name plus three arguments. Wrong usage ends with 2, an unreadable source with 1,
    // so a build step can tell them apart.
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: vindora_handbuchmacher <Textquelle> <PDF-Datei> <Titel>\n");
        return 2;
    }
    // Fonts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it. Fonts
    // and text layout below need the application object to exist.
    QGuiApplication app(argc, argv);
    QFile quelle(QString::fromLocal8Bit(argv[1]));
    if (!quelle.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vindora_handbuchmacher: %s nicht lesbar\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(quelle.readAll());

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    // The title is decoded as UTF-8 like the source text, while the two paths use the local
    // encoding.
    pdf.setTitle(QString::fromUtf8(argv[3]));
    pdf.setCreator(QStringLiteral("Vindora"));
    // Set before anything is painted. A4 less 18 mm on each side leaves 174 x 261 mm.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                  QPageLayout::Millimeter));
    QTextDocument dokument;
    QFont schrift(QStringLiteral("Sans Serif"));
    schrift.setPointSizeF(10.5);
    dokument.setDefaultFont(schrift);
    // Must precede setHtml(), because the style sheet is applied only to HTML set afterwards.
    dokument.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 22pt; } h2 { font-size: 15pt; margin-top: 14pt; } "
                                                 "h3 { font-size: 12pt; margin-top: 8pt; } li { margin-bottom: 3pt; }"));
    dokument.setHtml(html(text));
    dokument.print(&pdf);
    return 0;
}
