/*
 * Tests DOS wildcard matching and the findFirst/findNext directory search. maskMatches is checked
 * on its own against DOS name rules. The DosSearch fixture builds a small tree, and its names
 * helper drains one search into a list, calling findNext until it returns false. The FindData
 * object carries the search from call to call, and the listed names come back in byte order with
 * the spelling found on disk.
 */
#include <gtest/gtest.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include "platform/dos.h"
#include "temporary_directory.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

TEST(DosMask, FollowsDosNameRules) {
    struct Case { const char* mask; const char* name; bool matches; };
    // Matching ignores case. A trailing "." in the mask matches only names without an extension.
    // "*.ANS" needs the part after the last dot to be exactly ANS, and "LOGO.*" also matches LOGO
    // with no extension.
    const Case cases[] = {
        {"*.*", "art.ans", true},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*", "a.b.c", true},
        {"*.", "README", true},
        {"*.", "art.ans", false},
        {"FOO.", "foo", true},
        {"FOO.", "foo.bar", false},
        {"*.ANS", "art.ans", true},
        {"*.ANS", "a.b.ans", true},
        {"*.ANS", "art.ansi", false},
        {"*.ANS", "ans", false},
        {"ART.ANS", "Art.Ans", true},
        {"logo*.*", "LOGO2.ANS", true},
        {"LOGO.*", "LOGO", true},
        {"LOGO.*", "logo.ans", true},
        {"LOGO.*", "LOGOS", false},
        {"LOGO.??", "LOGO", true},
        {"A?T.*", "ART.ANS", true},
        {"A?T.*", "AT.ANS", false},
        {"A?.ANS", "A.ANS", true},     // a run of "?" before the dot may match nothing
        {"A?.ANS", "AB.ANS", true},
        {"A?.ANS", "ABC.ANS", false},
        {"NAME??", "NAME", true},      // ... and at the end
        {"NAME??", "NAMEXY", true},
        {"NAME??", "NAMEXYZ", false},
        {"A?B", "A.B", false},         // "?" never stands for the dot
        {"?", "a", true},
        {"?", "ab", false},
        {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::maskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

class DosSearch : public TemporaryDirectoryTest {
protected:
    void SetUp() override {
        TemporaryDirectoryTest::SetUp();
        writeFile("b.ans", "12345");
        writeFile("A.ANS");
        writeFile("readme");
        writeFile(".hidden.ans");
        writeFile("Art/x.ans");
        writeFile("Art/y.txt");
    }

    // attributeMask adds the Hidden and Directory entries a plain search leaves out; the names
    // collected are the ones on disk, not the mask's spelling.
    static std::vector<std::string> names(std::string_view mask, std::uint8_t attributeMask) {
        std::vector<std::string> found;
        dos::FindData data;
        for (bool more = dos::findFirst(mask, attributeMask, data); more; more = dos::findNext(data))
            found.push_back(data.name);
        return found;
    }
};

TEST_F(DosSearch, ListsEntriesByMaskAndAttributes) {
    using Names = std::vector<std::string>;
    struct Case { const char* mask; std::uint8_t attributes; Names expected; };
    // Mask 0 lists plain files only, and Archive or ReadOnly in the mask adds nothing. Hidden adds
    // dot-files. Directory adds subdirectories plus "." and ".." outside the root. A directory
    // name as the mask lists that directory only when Directory is asked for, and a trailing
    // separator lists nothing.
    const Case cases[] = {
        {"*.*", 0, {"A.ANS", "b.ans", "readme"}},
        {"*.*", dos::Archive | dos::ReadOnly, {"A.ANS", "b.ans", "readme"}},
        {"*.*", dos::Hidden, {".hidden.ans", "A.ANS", "b.ans", "readme"}},
        {"*.*", dos::Directory, {".", "..", "A.ANS", "Art", "b.ans", "readme"}},
        {"*.", dos::Directory, {"Art", "readme"}},
        {"*.ANS", dos::Hidden | dos::Directory, {".hidden.ans", "A.ANS", "b.ans"}},
        {"ART\\*.ANS", 0, {"x.ans"}},
        {"c:art/*.*", dos::Directory, {".", "..", "x.ans", "y.txt"}},
        {"B.ANS", 0, {"b.ans"}},
        {"ART", 0, {}},
        {"ART", dos::Directory, {"Art"}},
        {"ART\\", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.mask, c.attributes), c.expected) << c.mask;
}

TEST_F(DosSearch, TheRootHasNoDotEntries) {
    // Even with Directory and Hidden requested, the root yields no "." or "..".
    for (const std::string& name : names("C:\\*.*", dos::Directory | dos::Hidden)) {
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
}

TEST_F(DosSearch, FailuresSayWhy) {
    dos::FindData data;
    // 0xFF asks for every attribute. No match in an existing directory gives NoMoreFiles, a
    // missing directory gives PathNotFound, and findNext after the last match gives NoMoreFiles
    // and stays false.
    EXPECT_FALSE(dos::findFirst("*.PAL", 0xFF, data));
    EXPECT_EQ(dos::lastError(), dos::NoMoreFiles);
    EXPECT_FALSE(dos::findFirst("NOWHERE\\*.*", 0xFF, data));
    EXPECT_EQ(dos::lastError(), dos::PathNotFound);
    ASSERT_TRUE(dos::findFirst("README", 0, data));
    EXPECT_FALSE(dos::findNext(data));
    EXPECT_EQ(dos::lastError(), dos::NoMoreFiles);
    EXPECT_FALSE(dos::findNext(data));
}

TEST_F(DosSearch, FillsAttributesSizeAndPackedTimestamp) {
    // mktime reads these fields as local time, with tm_isdst -1 letting it decide daylight saving,
    // so the stored time unpacks back to the same local fields.
    std::tm when{};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 3 - 1;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_sec = 9;
    when.tm_isdst = -1;
    timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "b.ans", times, 0), 0);

    dos::FindData data;
    ASSERT_TRUE(dos::findFirst("B.ANS", 0, data));
    EXPECT_EQ(data.attributes, dos::Archive);
    EXPECT_EQ(data.size, 5u);
    // The packed date is year since 1980 << 9, month << 5, day: 41 << 9 = 20992, plus 96 and 4
    // makes 21092. The packed time is hour << 11, minute << 5, seconds / 2: 10240 + 192 + 9 / 2 =
    // 10436, so the odd second is lost.
    EXPECT_EQ(data.date, (41 << 9) | (3 << 5) | 4);
    EXPECT_EQ(data.time, (5 << 11) | (6 << 5) | 4);  // two-second units

    ASSERT_TRUE(dos::findFirst("ART", dos::Directory, data));
    EXPECT_EQ(data.attributes, dos::Directory);
    // A directory reports size 0.
    EXPECT_EQ(data.size, 0u);

    // A file made just now carries today's date.
    ASSERT_TRUE(dos::findFirst("README", 0, data));
    dos::Date today = dos::today();
    // today() gives the full year, month and day, packed the same way as above.
    EXPECT_EQ(data.date, ((today.year - 1980) << 9) | (today.month << 5) | today.day);
}

}  // namespace
