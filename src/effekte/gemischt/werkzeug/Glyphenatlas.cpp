// Draws the code rain's glyph atlas and writes it as a plain PGM (P2) to the
// path given as the only argument: 50 cells of 10 x 14 pixels side by side,
// the digits 0 to 9, the capital letters A to Z mirrored left to right, then
// 14 symbols, white coverage on black, in DejaVu Sans Mono Bold. The atlas
// in the tree was made with it (scripts/glyphenatlas.sh); the program
// itself only reads the stored file, so no font is needed at run time.

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

constexpr int kZelleB = 10;
constexpr int kZelleH = 14;
constexpr int kZellen = 50;

QImage glyphe(const QFont& schrift, QChar zeichen, bool gespiegelt) {
    QImage bild(kZelleB, kZelleH, QImage::Format_Grayscale8);
    bild.fill(0);
    QPainter maler(&bild);
    maler.setRenderHint(QPainter::TextAntialiasing, true);
    maler.setFont(schrift);
    maler.setPen(Qt::white);
    const QFontMetrics m(schrift);
    const int x = (kZelleB - m.horizontalAdvance(zeichen)) / 2;
    // Capitals and digits sit between the cell's top and bottom margins.
    const int grundlinie = (kZelleH + m.capHeight()) / 2;
    maler.drawText(x, grundlinie, QString(zeichen));
    maler.end();
    return gespiegelt ? bild.mirrored(true, false) : bild;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gm_glyphenatlas <atlas.pgm>\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFont schrift("DejaVu Sans Mono");
    schrift.setBold(true);
    schrift.setPixelSize(13);
    schrift.setHintingPreference(QFont::PreferFullHinting);
    const QFontInfo info(schrift);
    if (info.family() != "DejaVu Sans Mono") {
        std::cerr << "DejaVu Sans Mono is missing (fonts-dejavu-core)\n";
        return 1;
    }

    const QString zeichen = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ:.=*+-<>|\"'^~#");
    if (zeichen.size() != kZellen) return 1;

    std::ofstream aus(argv[1]);
    aus << "P2\n# The code rain's glyph atlas: " << kZellen << " cells of " << kZelleB << " x " << kZelleH
        << ", digits, mirrored capitals, symbols; " << info.family().toStdString()
        << " Bold, drawn by src/effekte/gemischt/werkzeug/Glyphenatlas.cpp\n"
        << kZellen * kZelleB << " " << kZelleH << "\n255\n";
    QImage atlas(kZellen * kZelleB, kZelleH, QImage::Format_Grayscale8);
    atlas.fill(0);
    for (int g = 0; g < kZellen; ++g) {
        const bool buchstabe = g >= 10 && g < 36;
        const QImage z = glyphe(schrift, zeichen[g], buchstabe);
        for (int y = 0; y < kZelleH; ++y)
            for (int x = 0; x < kZelleB; ++x) atlas.scanLine(y)[g * kZelleB + x] = z.constScanLine(y)[x];
    }
    for (int y = 0; y < kZelleH; ++y) {
        for (int x = 0; x < atlas.width(); ++x) aus << int(atlas.constScanLine(y)[x]) << ((x % 20 == 19) ? "\n" : " ");
        aus << "\n";
    }
    return aus.good() ? 0 : 1;
}
