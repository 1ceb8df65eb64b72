// Every test of this binary runs with HOME, XDG_STATE_HOME and TMPDIR inside
// a scratch folder of its own, so no test touches the real home, log or
// temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

namespace {

std::filesystem::path& wurzel() {
    static std::filesystem::path p;
    return p;
}

// Also on std::exit, which is how the death-test children end.
void aufraeumen() {
    std::error_code f;
    if (!wurzel().empty()) std::filesystem::remove_all(wurzel(), f);
}

class TestUmgebung : public ::testing::Environment {
public:
    void SetUp() override {
        std::string vorlage = "/tmp/vindora-ton-test-XXXXXX";
        ASSERT_NE(::mkdtemp(vorlage.data()), nullptr);
        wurzel_ = vorlage;
        wurzel() = wurzel_;
        std::atexit(aufraeumen);
        std::filesystem::create_directories(wurzel_ / "heim" / ".local" / "state");
        std::filesystem::create_directories(wurzel_ / "tmp");
        ::setenv("HOME", (wurzel_ / "heim").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (wurzel_ / "heim" / ".local" / "state").c_str(), 1);
        ::setenv("TMPDIR", (wurzel_ / "tmp").c_str(), 1);
        ::unsetenv("VINDORA_PROTOKOLL");
        ::unsetenv("VINDORA_STUMM");
        av_log_set_level(AV_LOG_QUIET);  // refused test files would fill the output
    }
    void TearDown() override { aufraeumen(); }

private:
    std::filesystem::path wurzel_;
};

[[maybe_unused]] auto* const umgebung = ::testing::AddGlobalTestEnvironment(new TestUmgebung);

}  // namespace
