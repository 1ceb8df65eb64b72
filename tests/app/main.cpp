// Test entry for the application library: runs every test headless with a
// private home, so no test touches a real settings file, crate or log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Zahlenformat.h"

int main(int argc, char** argv) {
    char vorlage[] = "/tmp/vindora-test-XXXXXX";
    const char* heim = mkdtemp(vorlage);
    if (!heim) return 2;
    const std::string h = heim;
    for (const char* unter : {"/config", "/data", "/state", "/cache", "/run", "/Music"})
        std::filesystem::create_directories(h + unter);
    std::filesystem::permissions(h + "/run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", heim, 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (h + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("XDG_MUSIC_DIR", (h + "/Music").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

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
