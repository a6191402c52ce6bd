// The PSF reader: the real console fonts, small fixtures in each form, and every way a file is broken.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen_picture/font.hpp"
#include "screen_picture/font_file.hpp"
#include "tests/screen_picture/dots_psf_fixture.hpp"

namespace cavedart::platform::dots {
namespace {

using Glyph = std::array<std::uint8_t, 8>;
using Bytes = std::vector<std::uint8_t>;

// Copies the eight rows out of the font's span into an array, which the tests can compare by
// value.
Glyph glyphOf(const Font& font, std::uint8_t code) {
  Glyph glyph{};
  std::span<const std::uint8_t, 8> rows = font.glyph(code);
  std::copy(rows.begin(), rows.end(), glyph.begin());
  return glyph;
}

int presentCount(const Font& font) {
  return static_cast<int>(std::count(font.present.begin(), font.present.end(), true));
}

// The glyphs as the game's code page 437 font draws them
constexpr Glyph letterA = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
constexpr Glyph darkShade = {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77};
constexpr Glyph almostEqual = {0x00, 0x76, 0xDC, 0x00, 0x76, 0xDC, 0x00, 0x00};

TEST(PsfFont, TheDefaultFontIsCodePage437) {
  Font font = loadFontFile(CAVEDART_FONT_FILE);
  EXPECT_EQ(presentCount(font), 256);
  EXPECT_EQ(glyphOf(font, 'A'), letterA);
  EXPECT_EQ(glyphOf(font, 0xB2), darkShade);
  // In Latin-1 the code 0xF7 is the division sign, so this tells a code page 437 font from one in
  // Latin-1 order.
  EXPECT_EQ(glyphOf(font, 0xF7), almostEqual);
}

TEST(PsfFont, ARealFontWith512GlyphsAndATableMapsThroughTheCodePage) {
  // This needs the console font installed on the machine. Without it loadFontFile throws and the
  // test fails; it is not skipped.
  Font font = loadFontFile("/usr/share/consolefonts/LatArCyrHeb-08.psf.gz");
  EXPECT_EQ(glyphOf(font, 'A'), (Glyph{0x00, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6}));
  EXPECT_EQ(glyphOf(font, 0xB2), darkShade);
  EXPECT_FALSE(font.present[0xF7]);  // it has no glyph for U+2248
  EXPECT_TRUE(font.present[0]);      // code 0 is the space's blank
  EXPECT_EQ(glyphOf(font, 0), glyphOf(font, ' '));
}

TEST(PsfFont, WithoutATableGlyphNIsCodeN) {
  struct Case {
    const char* name;
    Bytes bytes;
    int present;
  };
  // A font has 256 codes, so glyphs 256 and up must be left out. Glyph 256 differs from glyph 0 in
  // its second byte, which shows if one were taken for the other.
  const Case cases[] = {
      {"PSF 1", psf1(0, countingGlyphs(256)), 256},
      {"PSF 1 with 512 glyphs: the first 256", psf1(psf1Mode512, countingGlyphs(512)), 256},
      {"PSF 2", psf2(0, countingGlyphs(256)), 256},
      {"PSF 2 with 512 glyphs", psf2(0, countingGlyphs(512)), 256},
      {"PSF 2 with fewer glyphs than codes", psf2(0, countingGlyphs(100)), 100},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Font font = parsePsf(test.bytes);
    EXPECT_EQ(presentCount(font), test.present);
    // With 100 glyphs this compares codes 0 to 99; the count above already shows that the other
    // codes are absent.
    for (int code = 0; code < test.present; ++code) EXPECT_EQ(glyphOf(font, code), countingGlyph(code));
  }
}

TEST(PsfFont, WithATableEachCodeTakesTheGlyphOfItsCodePoint) {
  // Glyphs 0..3 listed as: U+2593 (0xB2); U+0391 then 'A'; U+2248 (0xF7), then a composed sequence;
  // the space. Of 512 glyphs, glyph 300 is the smiley's (0x01).
  const std::vector<std::vector<char32_t>> lists = {
      {0x2593}, {0x0391, 'A'}, {0x2248, sequence, 'e', 0x0301}, {' '}};
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<std::vector<char32_t>> wide = lists;
  wide.resize(512);
  // Number 300 lies beyond the 256 codes, so the glyph can be reached through the table alone and
  // not by its position.
  wide[300] = {0x263A};
  const Case cases[] = {
      {"PSF 1", psf1(psf1ModeTable, countingGlyphs(256), psf1Table(lists, 256))},
      {"PSF 1 with 512 glyphs", psf1(psf1Mode512 | psf1ModeTable, countingGlyphs(512), psf1Table(wide, 512))},
      {"PSF 2", psf2(psf2FlagTable, countingGlyphs(256), psf2Table(lists, 256))},
      {"PSF 2 with 512 glyphs", psf2(psf2FlagTable, countingGlyphs(512), psf2Table(wide, 512))},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The expectations follow the case's name: a case for 512 glyphs must have "512" in its name,
    // and no other case may.
    bool wideFont = std::string(test.name).find("512") != std::string::npos;
    Font font = parsePsf(test.bytes);
    EXPECT_EQ(glyphOf(font, 0xB2), countingGlyph(0));
    // U+0391 is not in code page 437, so 'A' is found only if the reader goes on past the first
    // entry of a list.
    EXPECT_EQ(glyphOf(font, 'A'), countingGlyph(1));
    EXPECT_EQ(glyphOf(font, 0xF7), countingGlyph(2));
    EXPECT_EQ(glyphOf(font, 'e'), Glyph{}) << "a composed sequence stands for no code";
    EXPECT_FALSE(font.present['e']);
    // code 0 and the no-break space the font does not list are the space's blank
    EXPECT_EQ(glyphOf(font, 0), countingGlyph(3));
    EXPECT_EQ(glyphOf(font, 0xFF), countingGlyph(3));
    EXPECT_EQ(font.present[0x01], wideFont);
    if (wideFont) {
      EXPECT_EQ(glyphOf(font, 0x01), countingGlyph(300));
    }
    // Six are 0xB2, 'A', 0xF7, the space, and the codes 0 and 0xFF that borrow its blank; the
    // smiley makes seven.
    EXPECT_EQ(presentCount(font), wideFont ? 7 : 6);
  }
}

TEST(PsfFont, ABrokenFontSaysWhatIsWrong) {
  Bytes glyphs = countingGlyphs(256);
  Bytes truncatedGlyphs = psf1(0, glyphs);
  // The 4 header bytes stay, and 100 bytes of glyphs hold 12 whole ones and half of another, hence
  // "12 of 256" in the message.
  truncatedGlyphs.resize(4 + 100);
  Bytes truncatedTable = psf1(psf1ModeTable, glyphs, psf1Table({{'A'}}, 256));
  // Cuts off the last glyph's two-byte terminator and half of the one before it.
  truncatedTable.resize(truncatedTable.size() - 3);
  // 0xC3 opens a two-byte character, but 0x28 is not a continuation byte.
  Bytes badUtf8 = psf2(psf2FlagTable, glyphs, Bytes{0xC3, 0x28, 0xFF});
  Bytes shortHeader = psf2(0, glyphs);
  // The magic is still whole, so the file counts as PSF 2, but 20 bytes fall short of the 32-byte
  // header.
  shortHeader.resize(20);
  Bytes headerBeyondFile = psf2(0, glyphs);
  setLe32(headerBeyondFile, 8, 100000);
  Bytes smallHeader = psf2(0, glyphs);
  setLe32(smallHeader, 8, 16);
  Bytes wrongGlyphBytes = psf2(0, glyphs);
  setLe32(wrongGlyphBytes, 20, 16);
  Bytes noGlyphs = psf2(0, {});
  Bytes wide = psf2(0, glyphs);
  // Rows 9 dots wide would need two bytes each, so the glyph byte count no longer fits either; the
  // size is what has to be reported.
  setLe32(wide, 28, 9);
  Bytes tall = psf1(0, countingGlyphs(512));
  // 512 glyphs of 8 bytes are as long as 256 of 16, so the file is complete at this height and
  // only the glyph size is wrong.
  tall[3] = 16;
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  };
  const Case cases[] = {
      {"nothing", {}, "not a PSF font"},
      {"wrong magic", {0x36, 0x05, 0x00, 0x08}, "not a PSF font"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
      {"truncated PSF 1 header", {0x36, 0x04, 0x00}, "truncated: the header is incomplete"},
      {"truncated PSF 2 header", shortHeader, "truncated: the header is incomplete"},
      {"a PSF 2 header larger than the file", headerBeyondFile, "truncated: the header is incomplete"},
      {"truncated glyphs", truncatedGlyphs, "truncated: 12 of 256 glyphs"},
      {"truncated Unicode table", truncatedTable, "truncated: the Unicode table is incomplete"},
      {"a Unicode table not in UTF-8", badUtf8, "malformed: the Unicode table is not UTF-8"},
      {"a PSF 2 header size below 32", smallHeader, "malformed: the header size is too small"},
      {"glyph bytes that do not match 8 x 8", wrongGlyphBytes, "malformed: the glyph byte count"},
      {"no glyphs", noGlyphs, "malformed: no glyphs"},
      {"glyphs 9 dots wide", wide, "wrong glyph size: 9 x 8 dots, where 8 x 8 are needed"},
      {"glyphs 16 lines tall", tall, "wrong glyph size: 8 x 16 dots"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    try {
      parsePsf(test.bytes);
      // Reached when parsePsf returns without throwing. An exception of another type is not caught
      // here and fails the test through GoogleTest.
      ADD_FAILURE() << "accepted";
    } catch (const FontError& error) {
      EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos) << error.what();
    }
  }
}

// Gives each test a temporary folder and the means to fill it: write puts bytes in a file and
// returns its path, gzipped compresses them first, and messageOf turns the outcome of a load into
// text.
class FontFile : public testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    std::string path = (folder_ / name).string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static Bytes gzipped(const Bytes& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // wrapper.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    // The buffer must take the whole result, since deflate is called once; Z_STREAM_END below
    // confirms that everything fitted.
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    Bytes in = bytes;
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
  }

  std::string messageOf(const std::string& path) {
    try {
      loadFontFile(path);
    } catch (const FontError& error) {
      return error.what();
    }
    // A load that succeeds gives a text that does not start with the path, so a comparison with an
    // expected error fails.
    return "accepted";
  }

  // A folder of its own, as tests run side by side
  void SetUp() override {
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "cavedart_font_file_XXXXXX").string();
    // mkdtemp replaces the six X's in the string itself, so the folder's real name is known only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

TEST_F(FontFile, ReadsPlainAndGzipCompressedFiles) {
  Bytes font = psf1(0, countingGlyphs(256));
  // gzip -d reads members one after the other, as `cat a.gz b.gz` makes them.
  const auto middle = font.begin() + static_cast<std::ptrdiff_t>(font.size() / 2);
  // The first member ends after 1026 of 2052 bytes, amid the glyphs. A reader that stopped there
  // would find the font truncated, so loading it at all shows that both were read.
  Bytes twoMembers = gzipped(Bytes(font.begin(), middle));
  for (std::uint8_t byte : gzipped(Bytes(middle, font.end()))) twoMembers.push_back(byte);
  for (const std::string& path :
       {write("plain.psf", font), write("packed.psf.gz", gzipped(font)), write("two.psf.gz", twoMembers)}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(glyphOf(loadFontFile(path), 'A'), countingGlyph('A'));
  }
}

TEST_F(FontFile, AFileThatCannotServeNamesItselfAndWhatIsWrong) {
  Bytes font = psf1(0, countingGlyphs(256));
  Bytes cutShort = gzipped(font);
  cutShort.resize(cutShort.size() / 2);
  Bytes corrupt = gzipped(font);
  // The first 10 bytes are the gzip header, kept so that the file is still taken for gzip. The
  // data after it begins with a reserved block type, which zlib rejects.
  std::fill(corrupt.begin() + 10, corrupt.end(), 0xFF);
  // Four MiB of zeros, used both as they are and compressed, where the file itself is small and
  // only its contents are too large.
  Bytes hugeZeros(4 << 20, 0);
  // Each member below the limit, together above it
  Bytes twoHalfBombs = gzipped(Bytes(600'000, 0));
  for (std::uint8_t byte : gzipped(Bytes(600'000, 0))) twoHalfBombs.push_back(byte);
  const std::string fifo = (folder_ / "fifo.psf").string();
  // Nobody opens this FIFO for writing, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = (folder_ / "socket.psf").string();
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and its last byte is left alone, so the path stays terminated. It
  // has to fit in sun_path, or the socket would appear under a shortened name.
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  // Binding is enough to create the socket's file; no listen or connection is needed.
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    const char* name;
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {"missing", (folder_ / "nowhere.psf").string(), "missing: no such file"},
      {"a folder", folder_.string(), "unreadable: a directory, not a regular file"},
      // None of these may keep the reader waiting for a writer or read on without end.
      {"a FIFO", fifo, "unreadable: a FIFO, not a regular file"},
      {"a socket", socketPath, "unreadable: a socket, not a regular file"},
      {"a device", "/dev/zero", "unreadable: a character device, not a regular file"},
      {"truncated gzip", write("short.psf.gz", cutShort), "truncated: the gzip data ends early"},
      {"corrupt gzip", write("corrupt.psf.gz", corrupt), "malformed: bad gzip data"},
      {"gzip magic alone", write("magic.psf.gz", Bytes{0x1F, 0x8B}), "truncated: the gzip data ends early"},
      {"a compressed bomb", write("bomb.psf.gz", gzipped(hugeZeros)), "too large to be an 8 x 8 font"},
      {"too large", write("huge.psf", hugeZeros), "too large to be an 8 x 8 font"},
      {"two members too large together", write("bombs.psf.gz", twoHalfBombs),
       "too large to be an 8 x 8 font"},
      {"a gzip-compressed file that is no font", write("text.gz", gzipped(Bytes{'h', 'i'})),
       "not a PSF font"},
      {"a console font of 16 lines", "/usr/share/consolefonts/default8x16.psf.gz",
       "wrong glyph size: 8 x 16 dots"},
      {"a PSF 2 console font of 12 lines", "/usr/share/consolefonts/lat1-12.psf.gz",
       "wrong glyph size: 8 x 12 dots"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string message = messageOf(test.path);
    // The path must come first, then the reason; text after the expected words is allowed.
    EXPECT_TRUE(message.starts_with(test.path + ": " + test.message)) << message;
  }
  close(listening);
}

}  // namespace
}  // namespace cavedart::platform::dots
