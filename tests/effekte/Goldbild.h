#pragma once
// Golden pictures of the effect tests: a rendered frame is compared with a
// PNG made on llvmpipe (tests/effekte/<familie>/gold/<name>.png) within a
// tolerance, since another Mesa may round a few pixels differently: every
// channel within 2 levels on at least 99.5 % of the pixels.
//
// scripts/goldbilder.sh makes them anew (VINDORA_GOLDBILDER_NEU=1) and
// records the driver in tests/effekte/gold-treiber.txt. A mismatch writes
// the actual picture only when VINDORA_GOLDBILDER_IST names a folder, so a
// test run leaves no files behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "BGRABild.h"

namespace goldbild {

inline std::filesystem::path quellordner() { return VINDORA_EFFEKT_TESTQUELLEN; }

inline cv::Mat alsMat(const BGRABild& b) {
    cv::Mat m(b.hoehe, b.breite, CV_8UC4);
    std::memcpy(m.data, b.daten.data(), b.daten.size());
    return m;
}

// `name` is "<familie>/<bild>", e.g. "raum/kaleidoskop"; `treiber` the
// GPU's description, recorded when pictures are made anew.
inline ::testing::AssertionResult gleich(const BGRABild& ist, const std::string& name, const std::string& treiber) {
    namespace fs = std::filesystem;
    const auto slash = name.find('/');
    if (slash == std::string::npos) return ::testing::AssertionFailure() << "Name ohne Familie: " << name;
    const fs::path datei = quellordner() / name.substr(0, slash) / "gold" / (name.substr(slash + 1) + ".png");
    if (ist.breite < 1 || ist.hoehe < 1) return ::testing::AssertionFailure() << name << ": nichts gerendert";

    const char* neu = std::getenv("VINDORA_GOLDBILDER_NEU");
    if (neu && std::string(neu) == "1") {
        fs::create_directories(datei.parent_path());
        if (!cv::imwrite(datei.string(), alsMat(ist)))
            return ::testing::AssertionFailure() << "nicht geschrieben: " << datei;
        std::ofstream(quellordner() / "gold-treiber.txt") << treiber << "\n";
        return ::testing::AssertionSuccess();
    }

    const cv::Mat soll = cv::imread(datei.string(), cv::IMREAD_UNCHANGED);
    if (soll.empty()) return ::testing::AssertionFailure() << "Goldbild fehlt: " << datei << " (scripts/goldbilder.sh)";
    if (soll.cols != ist.breite || soll.rows != ist.hoehe || soll.type() != CV_8UC4)
        return ::testing::AssertionFailure() << name << ": Groesse " << ist.breite << "x" << ist.hoehe << " statt "
                                             << soll.cols << "x" << soll.rows;
    size_t abweichend = 0;
    int groesste = 0;
    const size_t pixel = static_cast<size_t>(ist.breite) * ist.hoehe;
    for (size_t i = 0; i < pixel; ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(ist.daten[i * 4 + k]) - int(soll.data[i * 4 + k])));
        groesste = std::max(groesste, d);
        if (d > 2) ++abweichend;
    }
    if (abweichend * 1000 <= pixel * 5) return ::testing::AssertionSuccess();
    if (const char* ordner = std::getenv("VINDORA_GOLDBILDER_IST")) {
        const fs::path ziel = fs::path(ordner) / (name + ".png");
        fs::create_directories(ziel.parent_path());
        cv::imwrite(ziel.string(), alsMat(ist));
    }
    return ::testing::AssertionFailure() << name << ": " << abweichend << " von " << pixel
                                         << " Pixeln weichen ab (groesste Abweichung " << groesste << ")";
}

}  // namespace goldbild
