// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up picture as it may be found on disk: empty, cut short, with a
// header claiming a huge picture, not a picture at all, a directory, not
// readable, not there. The loader reports what it must (an error box only
// when the file cannot be opened or read) and the program goes on through
// the splash to its main window every time.
#include "appobject/EvalApp.h"
#include "dialogs/CriteriaDlg.h"
#include "framework/testing/ScriptedUser.h"

#include "framework/WinApp.h"
#include "tests/common/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::vector<unsigned char> bytes(fs::file_size(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    return bytes;
}

void WriteAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

// The program's own picture with its frame header claiming 60000 x 60000.
std::vector<unsigned char> WithHugeFrame(std::vector<unsigned char> jpeg) {
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xFF) {
        const unsigned marker = jpeg[at + 1];
        const std::size_t length = static_cast<std::size_t>(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker >= 0xC0 && marker <= 0xC2) {
            for (std::size_t k : {at + 5, at + 7}) {
                jpeg[k] = 60000 >> 8;
                jpeg[k + 1] = 60000 & 0xFF;
            }
            return jpeg;
        }
        at += 2 + length;
    }
    ADD_FAILURE() << "no frame header in the start-up picture";
    return jpeg;
}

class StartupPicture : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(testing::TempDir()) / ("ostrel-startup-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_picture = ReadAll("st.jpg");
        ASSERT_GT(m_picture.size(), 1000u);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(m_dir / "unreadable.jpg", fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
        theApp.m_picture.FreePicture();
    }

    // Loads `path` as the application object does while it is built, then
    // starts the program: splash, its timer, main window, closed.
    void StartWith(const fs::path& path, bool errorBox) {
        afxtest::ScriptedUser user;
        if (errorBox)
            user.AnswerBox([](const afxtest::BoxRecord& box) {
                EXPECT_EQ(box.caption, "CPicture Error");
                EXPECT_EQ(box.icon, MB_ICONERROR);
                EXPECT_EQ(box.owner, nullptr);
                EXPECT_FALSE(box.text.empty());
            });
        EXPECT_FALSE(theApp.m_picture.Load(path.c_str()));
        EXPECT_EQ(theApp.m_picture.m_pPicture, nullptr);
        EXPECT_EQ(theApp.m_picture.m_nWidth, 0);
        EXPECT_EQ(theApp.m_picture.m_nHeight, 0);

        bool reachedMainWindow = false;
        user.AdvanceClock(3000)
            .Check([&](CWnd& window) {
                reachedMainWindow =
                    dynamic_cast<CCriteriaDlg*>(&window) != nullptr && theApp.m_pMainWnd == &window;
            })
            .CloseWindow();
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_TRUE(reachedMainWindow);
        EXPECT_EQ(user.StepsLeft(), 0u);
        EXPECT_EQ(user.Boxes().size(), errorBox ? 1u : 0u);
    }

    fs::path m_dir;
    std::vector<unsigned char> m_picture;
};

TEST_F(StartupPicture, UndecodableFilesGiveNoBoxAndABlankSplash) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const std::string text = "not a picture\n";
    const std::vector<Case> cases = {
        {"empty.jpg", {}},
        {"header-only.jpg", {m_picture.begin(), m_picture.begin() + 100}},
        {"huge.jpg", WithHugeFrame(m_picture)},
        {"text.jpg", {text.begin(), text.end()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(m_dir / c.name, c.bytes);
        StartWith(m_dir / c.name, false);
    }
}

// Cut inside the scan data the decoder may still make a picture of the part
// it has; either way there is no box and the program starts.
TEST_F(StartupPicture, PictureCutInItsScanDataStarts) {
    const fs::path path = m_dir / "cut.jpg";
    WriteAll(path, {m_picture.begin(), m_picture.begin() + m_picture.size() / 2});
    afxtest::ScriptedUser user;
    theApp.m_picture.Load(path.c_str());
    bool reachedMainWindow = false;
    user.AdvanceClock(3000)
        .Check([&](CWnd& window) { reachedMainWindow = theApp.m_pMainWnd == &window; })
        .CloseWindow();
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_TRUE(reachedMainWindow);
    EXPECT_TRUE(user.Boxes().empty());
}

TEST_F(StartupPicture, FilesThatCannotBeReadGiveTheErrorBoxFirst) {
    StartWith(m_dir / "missing.jpg", true);
    StartWith(m_dir, true); // a directory
}

TEST_F(StartupPicture, UnreadableFileGivesTheErrorBoxFirst) {
    const fs::path unreadable = m_dir / "unreadable.jpg";
    WriteAll(unreadable, m_picture);
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    // The toolkit refuses to start under borrowed rights: start it first.
    AfxEnsureToolkit();
    const WithoutRootRights asUser;
    ASSERT_NE(::faccessat(AT_FDCWD, unreadable.c_str(), R_OK, AT_EACCESS), 0);
    StartWith(unreadable, true);
}

} // namespace
