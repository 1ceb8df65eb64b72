// Where the program keeps Mesa's shader cache, and that settings the user
// made win. Every test works in a temporary cache folder of its own and
// puts the environment back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "Shadercache.h"

namespace {

// These variables are all unset before a test starts. One that a new test sets belongs here too,
// or its value would outlive that test.
const char* const kShadercacheVariablen[] = {"XDG_CACHE_HOME", "HOME", "MESA_SHADER_CACHE_DIR",
                                             "MESA_SHADER_CACHE_MAX_SIZE"};

// Keeps the variables above and a temporary folder; restores and removes both.
struct ShadercacheTest : ::testing::Test {
    // An empty optional means the variable was unset, which is not the same as set to an empty
    // string; TearDown needs this to choose between unsetenv and setenv.
    std::map<std::string, std::optional<std::string>> vorher;
    std::filesystem::path heim;

    void SetUp() override {
        for (const char* n : kShadercacheVariablen) {
            const char* w = std::getenv(n);
            vorher[n] = w ? std::optional<std::string>(w) : std::nullopt;
            unsetenv(n);
        }
        // The test's name keeps the tests of one run apart. The seed need not differ between runs,
        // so a folder left by an earlier run is removed before the new one is made.
        heim = std::filesystem::temp_directory_path() /
               ("vindora-shadercache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(heim);
        std::filesystem::create_directories(heim);
    }
    void TearDown() override {
        for (const auto& [n, w] : vorher) {
            if (w) setenv(n.c_str(), w->c_str(), 1);
            else unsetenv(n.c_str());
        }
        // The error_code overload reports a failed removal without throwing, so trouble in the
        // cleanup does not fail the test.
        std::error_code f;
        std::filesystem::remove_all(heim, f);
    }
    static std::optional<std::string> wert(const char* n) {
        const char* w = std::getenv(n);
        return w ? std::optional<std::string>(w) : std::nullopt;
    }
};

}  // namespace

// An absolute XDG_CACHE_HOME wins, then .cache under an absolute HOME, and otherwise there is no
// folder. An empty or relative XDG value counts as not set.
TEST_F(ShadercacheTest, OrdnerFolgtXdgDannHome) {
    struct Fall {
        const char* xdg;
        const char* home;
        std::optional<std::string> ordner;
    };
    const Fall faelle[] = {
        {"/a/cache", "/h", "/a/cache/Vindora/shader"},
        {nullptr, "/h", "/h/.cache/Vindora/shader"},
        {"", "/h", "/h/.cache/Vindora/shader"},
        {"relativ/cache", "/h", "/h/.cache/Vindora/shader"},  // XDG: a relative path is ignored
        {"relativ", nullptr, std::nullopt},
        {nullptr, "nicht/absolut", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Fall& f : faelle) {
        // Both variables are set or unset for every row, so no row inherits a value from the one
        // before.
        if (f.xdg) setenv("XDG_CACHE_HOME", f.xdg, 1);
        else unsetenv("XDG_CACHE_HOME");
        if (f.home) setenv("HOME", f.home, 1);
        else unsetenv("HOME");
        const auto o = Shadercache::ordner();
        EXPECT_EQ(o ? std::optional<std::string>(o->string()) : std::nullopt, f.ordner)
            << (f.xdg ? f.xdg : "-") << " / " << (f.home ? f.home : "-");
    }
}

TEST_F(ShadercacheTest, EinrichtenLegtDenOrdnerAnUndSetztMesa) {
    setenv("XDG_CACHE_HOME", (heim / "cache").c_str(), 1);
    const auto o = Shadercache::einrichten();
    ASSERT_TRUE(o);
    EXPECT_EQ(*o, heim / "cache" / "Vindora" / "shader");
    EXPECT_TRUE(std::filesystem::is_directory(*o));
    EXPECT_EQ(wert("MESA_SHADER_CACHE_DIR"), o->string());
    EXPECT_EQ(wert("MESA_SHADER_CACHE_MAX_SIZE"), std::string(Shadercache::kHoechstCacheGroesse));
}

// The user's folder is returned in place of the computed one, and both Mesa variables keep their
// text. XDG_CACHE_HOME is set as well, so the last check can tell whether the computed folder was
// made anyway.
TEST_F(ShadercacheTest, EinstellungenDesNutzersGewinnen) {
    setenv("XDG_CACHE_HOME", (heim / "cache").c_str(), 1);
    setenv("MESA_SHADER_CACHE_DIR", (heim / "eigen").c_str(), 1);
    setenv("MESA_SHADER_CACHE_MAX_SIZE", "1G", 1);
    const auto o = Shadercache::einrichten();
    ASSERT_TRUE(o);
    EXPECT_EQ(*o, heim / "eigen");
    EXPECT_EQ(wert("MESA_SHADER_CACHE_DIR"), (heim / "eigen").string());
    EXPECT_EQ(wert("MESA_SHADER_CACHE_MAX_SIZE"), std::string("1G"));
    EXPECT_FALSE(std::filesystem::exists(heim / "cache")) << "no folder of its own made";
}

TEST_F(ShadercacheTest, OhneBeschreibbarenOrdnerBleibtMesasVorgabe) {
    // A file where the cache folder would go.
    std::filesystem::create_directories(heim / "cache");
    { std::ofstream(heim / "cache" / "Vindora") << "kein Ordner"; }
    setenv("XDG_CACHE_HOME", (heim / "cache").c_str(), 1);
    // The file blocks a folder beneath it even for root, which withdrawn write permission would
    // not do.
    EXPECT_FALSE(Shadercache::einrichten());
    EXPECT_EQ(wert("MESA_SHADER_CACHE_DIR"), std::nullopt);
}
