// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The picture loader on real files: what it holds after each kind of file,
// which failures show a box and what the box says, and how it draws.

#include "picture/CPicture.h"

#include "framework/File.h"
#include "framework/ImageDC.h"
#include "framework/PictureService.h"
#include "framework/testing/ScriptedUser.h"

#include "framework/WinApp.h"
#include "tests/common/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kData = OSTREL_PICTURE_TEST_DATA;
const fs::path kSplash = OSTREL_SPLASH_PICTURE;

constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kBlue = 0x0000FF;
constexpr DWORD kWhite = 0xFFFFFF;

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Near enough to `want` in every channel: smoothing blends only along edges,
// and the JPEG fixtures are lossy.
bool Near(DWORD got, DWORD want) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (std::abs(a - b) > 24)
            return false;
    }
    return true;
}

// Each test works in a fresh folder of its own, which is also the current
// directory, so that "./st.jpg" means that folder's file. A scripted user is
// there throughout: a box the test does not expect fails it instead of
// waiting for a person.
class PictureTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ostrel-picture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_previous);
        std::error_code ignored;
        fs::permissions(m_dir / "st.jpg", fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }

    static void ExpectEmpty(const CPicture& p) {
        EXPECT_EQ(p.m_pPicture, nullptr);
        EXPECT_EQ(p.m_nWidth, 0);
        EXPECT_EQ(p.m_nHeight, 0);
    }

    fs::path m_dir;
    fs::path m_previous;
};

// Files that cannot be opened: one error box each, in English, captioned
// "CPicture Error", without an owner (there is no main window), naming the
// path and the reason; the object stays empty.
TEST_F(PictureTest, OpenFailuresShowOneBoxNamingPathAndReason) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", [] {}, std::strerror(ENOENT)},
        {"directory", [] { fs::create_directory("st.jpg"); }, std::strerror(EISDIR)},
        // A pipe would block a plain open and a read until someone writes.
        {"pipe", [] { ASSERT_EQ(mkfifo("st.jpg", 0600), 0); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        fs::remove_all("st.jpg", ignored);
        c.make();

        afxtest::ScriptedUser user;
        afxtest::BoxRecord box;
        user.AnswerBox([&](const afxtest::BoxRecord& b) { box = b; });
        CPicture p;
        EXPECT_FALSE(p.Load("./st.jpg"));

        ASSERT_EQ(user.Boxes().size(), 1u);
        EXPECT_EQ(box.caption, "CPicture Error");
        EXPECT_NE(box.text.find("./st.jpg"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
        EXPECT_EQ(box.icon, MB_ICONERROR);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.language, 9);
        EXPECT_EQ(box.buttonText, "确定");
        ExpectEmpty(p);
        EXPECT_EQ(p.m_nFileLength, 0u);
        EXPECT_FALSE(p.m_bOwnsBuffer);
    }
}

TEST_F(PictureTest, UnreadableFileShowsBox) {
    Write("st.jpg", std::string(Bytes(kData / "small.jpg").data(), 341));
    fs::permissions("st.jpg", fs::perms::none);

    afxtest::ScriptedUser user;
    afxtest::BoxRecord box;
    user.AnswerBox([&](const afxtest::BoxRecord& b) { box = b; });
    CPicture p;
    // The toolkit refuses to start under borrowed rights; the box needs it.
    AfxEnsureToolkit();
    {
        const WithoutRootRights asUser;
        EXPECT_FALSE(p.Load("./st.jpg"));
    }
    ASSERT_EQ(user.Boxes().size(), 1u);
    EXPECT_NE(box.text.find(std::strerror(EACCES)), std::string::npos) << box.text;
    ExpectEmpty(p);
}

// Files that open but hold no picture this loader accepts: no box, FALSE,
// no sizes; the bytes read are given back at once, not held for the life of
// the program.
TEST_F(PictureTest, UndecodableFilesShowNoBoxAndKeepNoCopy) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const auto file = [](const char* name) {
        const auto b = Bytes(kData / name);
        return std::string(b.begin(), b.end());
    };
    const Case cases[] = {
        {"text", "this is not a picture\n"},
        {"JPEG cut inside its headers", file("truncated-header.jpg")},
        // A few hundred bytes that claim 8000 x 5000 pixels (160 MB decoded):
        // refused before anything is allocated.
        {"JPEG claiming 8000 x 5000", file("huge-header.jpg")},
        // A format the toolkit reads, but not one a picture may be in.
        {"TIFF", file("small.tif")},
        {"PNG signature and nothing after it", "\x89PNG\r\n\x1A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("st.jpg", c.bytes);
        afxtest::ScriptedUser user;
        CPicture p;
        EXPECT_FALSE(p.Load("./st.jpg"));
        EXPECT_TRUE(user.Boxes().empty());
        ExpectEmpty(p);
        EXPECT_EQ(p.m_nFileLength, c.bytes.size());
        EXPECT_FALSE(p.m_bOwnsBuffer);
        EXPECT_EQ(p.m_nBufferSize, 0u);
        // The same through the buffer entry.
        std::string bytes = c.bytes;
        EXPECT_TRUE(p.LoadFromBuffer(reinterpret_cast<BYTE*>(bytes.data()),
                                     static_cast<int>(bytes.size())));
        EXPECT_EQ(p.m_pPicture, nullptr);
        EXPECT_FALSE(p.m_bOwnsBuffer);
    }
}

// A file longer than any picture the decoder takes (its 64 MiB of pixels
// and a mebibyte for headers) is refused before it is read, as a file that
// cannot be read: no memory is asked for, so the box is not the one for
// memory running out.
TEST_F(PictureTest, FileTooLongForAnyPictureIsRefusedUnread) {
    const auto limit = static_cast<std::uintmax_t>(kPictureMaxBytes) + 1024 * 1024;
    Write("st.jpg", "");
    fs::resize_file("st.jpg", limit + 1); // sparse: no disk, no time
    afxtest::ScriptedUser user;
    afxtest::BoxRecord box;
    user.AnswerBox([&](const afxtest::BoxRecord& b) { box = b; });
    CPicture p;
    {
        const afxtest::PictureServiceFailure noMemory(afxtest::PictureServiceFailure::Allocation);
        EXPECT_FALSE(p.Load("./st.jpg"));
    }
    ASSERT_EQ(user.Boxes().size(), 1u);
    EXPECT_EQ(box.caption, "CPicture Error");
    EXPECT_EQ(box.text, "Can not read \"./st.jpg\": " + std::string(std::strerror(EFBIG)) + ".");
    ExpectEmpty(p);
    EXPECT_FALSE(p.m_bOwnsBuffer);
    EXPECT_EQ(p.m_nFileLength, limit + 1);
}

// Memory that cannot be had for the bytes: the loader's own box, FALSE and
// an empty object, from the file and from a buffer alike.
TEST_F(PictureTest, NoMemoryForTheBytesShowsTheBox) {
    auto bytes = Bytes(kData / "inch-by-two.png");
    afxtest::ScriptedUser user;
    user.AnswerBox().AnswerBox();
    CPicture p;
    {
        const afxtest::PictureServiceFailure noMemory(afxtest::PictureServiceFailure::Allocation);
        EXPECT_FALSE(p.Load((kData / "inch-by-two.png").c_str()));
        ExpectEmpty(p);
        EXPECT_EQ(p.m_nFileLength, bytes.size());
        EXPECT_FALSE(p.LoadFromBuffer(reinterpret_cast<BYTE*>(bytes.data()),
                                      static_cast<int>(bytes.size())));
        ExpectEmpty(p);
        EXPECT_FALSE(p.m_bOwnsBuffer);
    }
    ASSERT_EQ(user.Boxes().size(), 2u);
    for (const afxtest::BoxRecord& box : user.Boxes()) {
        EXPECT_EQ(box.caption, "CPicture Error");
        EXPECT_EQ(box.text, "Can not allocate enough memory\t");
        EXPECT_EQ(box.icon, MB_ICONERROR);
    }
    // Memory back, the same picture loads.
    EXPECT_TRUE(p.Load((kData / "inch-by-two.png").c_str()));
}

// A resolution of 2e8 pixels per metre would make a 16-pixel picture less
// than a hundredth of a millimetre wide: it is at least one unit, and one
// pixel, each way, and it draws without a box.
TEST_F(PictureTest, AbsurdResolutionStillGivesAPictureThatDraws) {
    afxtest::ScriptedUser user;
    CPicture p;
    ASSERT_TRUE(p.Load((kData / "absurd-resolution.png").c_str()));
    EXPECT_EQ(p.m_nWidth, 1);
    EXPECT_EQ(p.m_nHeight, 1);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    p.m_pPicture->get_Width(&w);
    p.m_pPicture->get_Height(&h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    CImageDC dc(20, 20);
    EXPECT_TRUE(p.Draw(&dc, CRect(0, 0, 20, 20)));
    EXPECT_TRUE(user.Boxes().empty());
    EXPECT_TRUE(Near(dc.PixelAt(10, 10), kRed)) << std::hex << dc.PixelAt(10, 10);
}

TEST_F(PictureTest, EmptyFileShowsNoBoxAndDecodesNothing) {
    Write("st.jpg", "");
    afxtest::ScriptedUser user;
    CPicture p;
    EXPECT_FALSE(p.Load("./st.jpg"));
    EXPECT_TRUE(user.Boxes().empty());
    ExpectEmpty(p);
    EXPECT_EQ(p.m_nFileLength, 0u);
    EXPECT_FALSE(p.m_bOwnsBuffer);
}

// Sizes come in pixels at 96 dots per inch from the picture's own
// resolution; a file without one counts at 96 dots per inch.
TEST_F(PictureTest, DecodedPicturesAndTheirSizes) {
    struct Case {
        fs::path file;
        LONG width, height;
    };
    const Case cases[] = {
        {kData / "inch-by-two.png", 96, 192}, // 200 x 400 px at 200 dpi
        {kSplash, 739, 475},                  // no resolution in the file
        {kData / "small.bmp", 24, 12},
        {kData / "small.gif", 24, 12},
        // Cut inside its scan: the decoder fills in the rest.
        {kData / "truncated-scan.jpg", 96, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        afxtest::ScriptedUser user;
        CPicture p;
        EXPECT_TRUE(p.Load(c.file.c_str()));
        EXPECT_TRUE(user.Boxes().empty());
        ASSERT_NE(p.m_pPicture, nullptr);
        EXPECT_EQ(p.m_nWidth, c.width);
        EXPECT_EQ(p.m_nHeight, c.height);
        EXPECT_EQ(p.m_nFileLength, fs::file_size(c.file));
        EXPECT_EQ(p.m_nBufferSize, fs::file_size(c.file));
        EXPECT_TRUE(p.m_bOwnsBuffer);
    }
}

TEST_F(PictureTest, SecondLoadGivesTheFirstPictureBackEvenWhenItFails) {
    afxtest::ScriptedUser user;
    user.AnswerBox();
    CPicture p;
    ASSERT_TRUE(p.Load((kData / "inch-by-two.png").c_str()));
    IPicture* first = p.m_pPicture;
    first->AddRef(); // our own reference, to see the loader give back its one

    EXPECT_FALSE(p.Load("./st.jpg")); // missing
    EXPECT_EQ(first->Release(), 0u);
    ExpectEmpty(p);
    EXPECT_FALSE(p.m_bOwnsBuffer);
    EXPECT_EQ(user.Boxes().size(), 1u);
}

TEST_F(PictureTest, DrawNeedsAContextAndAPicture) {
    afxtest::ScriptedUser user;
    CImageDC dc(10, 10);
    CPicture empty;
    EXPECT_FALSE(empty.Draw(&dc, CRect(0, 0, 10, 10)));
    CPicture loaded;
    ASSERT_TRUE(loaded.Load((kData / "inch-by-two.png").c_str()));
    EXPECT_FALSE(loaded.Draw(nullptr, CRect(0, 0, 10, 10)));
    EXPECT_TRUE(user.Boxes().empty());
    EXPECT_EQ(dc.PixelAt(5, 5), kWhite);
}

// A red-over-blue picture, twice as high as wide, drawn into a wide flat
// rectangle: it fills exactly the rectangle, red on top.
TEST_F(PictureTest, DrawStretchesUprightOverTheRectangle) {
    afxtest::ScriptedUser user;
    CPicture p;
    ASSERT_TRUE(p.Load((kData / "inch-by-two.png").c_str()));
    CImageDC dc(320, 140);
    EXPECT_TRUE(p.Draw(&dc, CRect(10, 20, 310, 120)));
    EXPECT_TRUE(user.Boxes().empty());

    struct Probe {
        int x, y;
        DWORD want;
    };
    const Probe probes[] = {
        {12, 22, kRed},    {160, 60, kRed},    {308, 22, kRed},   // upper half
        {12, 118, kBlue},  {160, 80, kBlue},   {308, 118, kBlue}, // lower half
        {5, 70, kWhite},   {315, 70, kWhite},                     // left and right of it
        {160, 15, kWhite}, {160, 125, kWhite},                    // above and below
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(Near(dc.PixelAt(probe.x, probe.y), probe.want))
            << probe.x << "," << probe.y << " is " << std::hex << dc.PixelAt(probe.x, probe.y);
}

// Drawing on a context with nothing to draw on fails with the loader's box.
TEST_F(PictureTest, DrawOnAContextWithoutDeviceShowsTheBox) {
    afxtest::ScriptedUser user;
    afxtest::BoxRecord box;
    CPicture p;
    ASSERT_TRUE(p.Load((kData / "inch-by-two.png").c_str()));
    user.AnswerBox([&](const afxtest::BoxRecord& b) { box = b; });
    CDC nothing;
    EXPECT_FALSE(p.Draw(&nothing, CRect(0, 0, 10, 10)));
    ASSERT_EQ(user.Boxes().size(), 1u);
    EXPECT_EQ(box.caption, "CPicture Error");
    EXPECT_EQ(box.text, "Can not allocate enough memory\t");
}

// ---------------------------------------------------------------------------
// The pieces underneath: the file error text and the picture service.

TEST(FileException, MessageIsCutToFitWithoutSplittingACharacter) {
    struct Case {
        std::string path;
        UINT max;
    };
    std::string chinese;
    for (int i = 0; i < 120; ++i)
        chinese += "图"; // three bytes each
    const Case cases[] = {
        {"/no/such/" + std::string(300, 'x'), 255},
        {"/no/such/" + chinese, 255},
        {"/no/such/" + chinese, 20},
        {"./st.jpg", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        CFile file;
        CFileException error;
        ASSERT_FALSE(file.Open(c.path.c_str(), CFile::typeBinary | CFile::modeRead, &error));
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(error.m_lOsError, ENOENT);
        char text[300];
        std::memset(text, '#', sizeof text);
        UINT help = 99;
        EXPECT_TRUE(error.GetErrorMessage(text, c.max, &help));
        EXPECT_EQ(help, 0u);
        const std::string s(text);
        EXPECT_LE(s.size(), c.max - 1);
        // A cut never leaves the first bytes of a character behind.
        std::size_t at = 0;
        while (at < s.size()) {
            const auto lead = static_cast<unsigned char>(s[at]);
            const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            ASSERT_LE(at + len, s.size()) << "split character at the end";
            at += len;
        }
        if (c.max >= 255) {
            EXPECT_GE(s.size(), 240u);
        }
    }
}

TEST(File, ReadFailureIsReportedNotTakenForAShortFile) {
    CFile file;
    char buffer[4];
    try {
        file.Read(buffer, sizeof buffer); // nothing is open
        FAIL() << "a failed read came back as data";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
        EXPECT_EQ(e.m_lOsError, EBADF);
    }
}

TEST(PictureService, DecoderGivesPicturesOnlyAndStreamsOwnTheirBlock) {
    const auto bytes = Bytes(kData / "inch-by-two.png");
    auto decode = [&](REFIID iid, IPicture** out) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        IStream* stream = nullptr;
        EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
        const HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, iid,
                                          reinterpret_cast<void**>(out));
        stream->Release(); // frees the block: the sanitizer build sees a leak otherwise
        return hr;
    };
    IPicture* picture = reinterpret_cast<IPicture*>(1);
    EXPECT_EQ(decode(IID{0x12345678}, &picture), E_NOINTERFACE);
    EXPECT_EQ(picture, nullptr);

    ASSERT_EQ(decode(IID_IPicture, &picture), S_OK);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    EXPECT_EQ(w, 2540);
    EXPECT_EQ(h, 5080);

    // The source rectangle decides which way up: from the top edge down is
    // upright, from the bottom edge up is upside down.
    struct Case {
        LONG ySrc, cySrc;
        DWORD top, bottom;
    };
    for (const Case c : {Case{h, -h, kRed, kBlue}, Case{0, h, kBlue, kRed}}) {
        CImageDC dc(40, 40);
        EXPECT_EQ(picture->Render(&dc, 0, 0, 40, 40, 0, c.ySrc, w, c.cySrc, nullptr), S_OK);
        EXPECT_TRUE(Near(dc.PixelAt(20, 3), c.top)) << std::hex << dc.PixelAt(20, 3);
        EXPECT_TRUE(Near(dc.PixelAt(20, 36), c.bottom)) << std::hex << dc.PixelAt(20, 36);
    }
    EXPECT_EQ(picture->Release(), 0u);
}

} // namespace
