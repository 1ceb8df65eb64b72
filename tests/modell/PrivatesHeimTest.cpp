#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "PrivatesHeim.h"

namespace fs = std::filesystem;

// A writer like the GPU driver's shader cache: it makes one level of folder
// (never the parents), writes a temporary file and renames it, a few thousand
// times, and the home is being removed while it does.
TEST(PrivatesHeimTest, EntferntTrotzSchreiberImHintergrund) {
    std::string vorlage = (fs::temp_directory_path() / "vindora-heim-XXXXXX").string();
    ASSERT_NE(mkdtemp(vorlage.data()), nullptr);
    const fs::path heim = vorlage;
    fs::create_directories(heim / "cache");

    std::atomic<int> geschrieben{0};
    std::thread schreiber([&] {
        for (int n = 0; n < 3000; ++n) {
            std::error_code f;
            const fs::path ordner = heim / "cache" / std::to_string(n % 16);
            fs::create_directory(ordner, f);
            const fs::path tmp = ordner / (std::to_string(n) + ".tmp");
            if (std::ofstream(tmp) << "x") {
                fs::rename(tmp, ordner / std::to_string(n), f);
                geschrieben.fetch_add(1);
            }
        }
    });
    while (geschrieben.load() < 200) std::this_thread::yield();

    const bool entfernt = heimEntfernen(heim.string());
    schreiber.join();
    EXPECT_TRUE(entfernt);
    EXPECT_FALSE(fs::exists(heim));
    std::error_code f;
    fs::remove_all(heim, f);
}
