// Test entry for the application library: runs every test headless with a
// private home, so no test touches a real settings file, crate or log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <string>

#include "PrivatesHeim.h"
#include "Zahlenformat.h"

int main(int argc, char** argv) {
    const std::string h = privatesHeim("/tmp/vindora-test-XXXXXX");
    if (h.empty()) return 2;

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Vindora");
    QCoreApplication::setApplicationName("Vindora");
    zahlenformatFestlegen();
    QStandardPaths::setTestModeEnabled(false);

    ::testing::InitGoogleTest(&argc, argv);
    const int ergebnis = RUN_ALL_TESTS();
    std::filesystem::remove_all(h);
    return ergebnis;
}
