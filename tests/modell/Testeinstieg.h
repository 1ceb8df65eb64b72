#pragma once
// The entry of the model, view and self-test test programs: every test runs
// headless with a private home, so no test touches a real settings file,
// crate or log. The model's tests run on a QGuiApplication, since they link
// no widgets; the views' and the self-test's on a QApplication.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <string>

#include "PrivatesHeim.h"
#include "Zahlenformat.h"

template <class Anwendung>
int testeinstieg(int argc, char** argv) {
    const std::string h = privatesHeim("/tmp/vindora-test-XXXXXX");
    if (h.empty()) return 2;

    Anwendung app(argc, argv);
    QCoreApplication::setOrganizationName("Vindora");
    QCoreApplication::setApplicationName("Vindora");
    zahlenformatFestlegen();
    QStandardPaths::setTestModeEnabled(false);

    ::testing::InitGoogleTest(&argc, argv);
    const int ergebnis = RUN_ALL_TESTS();
    if (!heimEntfernen(h)) std::fprintf(stderr, "cannot remove the test home %s\n", h.c_str());
    return ergebnis;
}
