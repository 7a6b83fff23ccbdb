// Compiled catalogs: the ones msgfmt made for this build, and files made here in either byte
// order, with plural forms, contexts and the faults a damaged file can have; and the
// program's catalog as a backend installs it from folders of catalogs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ui/platform/language/catalog.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value, bool bigEndian)
{
    for (int index = 0; index < 4; ++index) {
        const int shift = bigEndian ? 24 - 8 * index : 8 * index;
        bytes[at + static_cast<size_t>(index)] = static_cast<uint8_t>(value >> shift);
    }
}

// A compiled catalog as msgfmt lays it out: the header, the two tables, then the texts.
std::vector<uint8_t> MakeMo(const Entries& entries, bool bigEndian = false)
{
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t originals = 28;
    const uint32_t translations = originals + 8 * count;
    std::vector<uint8_t> bytes(translations + 8 * count);
    PutWord(bytes, 0, 0x950412DE, bigEndian);
    PutWord(bytes, 4, 0, bigEndian);
    PutWord(bytes, 8, count, bigEndian);
    PutWord(bytes, 12, originals, bigEndian);
    PutWord(bytes, 16, translations, bigEndian);
    for (uint32_t index = 0; index < count; ++index) {
        for (int side = 0; side < 2; ++side) {
            const std::string& text = side == 0 ? entries[index].first : entries[index].second;
            const uint32_t table = side == 0 ? originals : translations;
            PutWord(bytes, table + 8 * index, static_cast<uint32_t>(text.size()), bigEndian);
            PutWord(bytes, table + 8 * index + 4, static_cast<uint32_t>(bytes.size()), bigEndian);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
    }
    return bytes;
}

// A text with zero bytes in it, as plural forms are kept.
template <size_t size> std::string Bytes(const char (&text)[size])
{
    return std::string(text, size - 1);
}

const Entries kEntries = {
    { "", "Content-Type: text/plain; charset=UTF-8\n" },
    { "提示", "Notice" },
    { "确定", "" },
    { "IDD_USERINFO\x04"
      "209 71",
        "209 79" },
    { Bytes("一个球\0%d 个球"), Bytes("a ball\0%d balls") },
    { "坏", "\xFF\xFE" },
};

TEST(Catalog, ReadsEitherByteOrderWithContextsAndPlurals)
{
    for (bool bigEndian : { false, true }) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::optional<portable::Catalog> catalog = portable::Catalog::FromMo(MakeMo(kEntries, bigEndian));
        ASSERT_TRUE(catalog.has_value());
        ASSERT_NE(catalog->Find("提示"), nullptr);
        EXPECT_EQ(*catalog->Find("提示"), "Notice");
        ASSERT_NE(catalog->Find("209 71", "IDD_USERINFO"), nullptr);
        EXPECT_EQ(*catalog->Find("209 71", "IDD_USERINFO"), "209 79");
        EXPECT_EQ(catalog->Find("209 71"), nullptr) << "a context's text is not found without it";
        ASSERT_NE(catalog->Find("一个球"), nullptr);
        EXPECT_EQ(*catalog->Find("一个球"), "a ball");
        // The header, an empty translation and a translation that is not UTF-8 say nothing.
        EXPECT_EQ(catalog->Find(""), nullptr);
        EXPECT_EQ(catalog->Find("确定"), nullptr);
        EXPECT_EQ(catalog->Find("坏"), nullptr);
        EXPECT_EQ(catalog->Size(), 3u);
    }
}

TEST(Catalog, DamagedFilesAreNoCatalog)
{
    const std::vector<uint8_t> good = MakeMo(kEntries);
    struct Damage {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Damage damages[] = {
        { "another magic number", 0, 0x12345678 },
        { "a revision of another layout", 4, 0x00020000 },
        { "more texts than the file holds", 8, 1000000 },
        { "the originals' table outside the file", 12, 0xFFFFFFF0 },
        { "the translations' table outside the file", 16, static_cast<uint32_t>(good.size()) },
        { "a text longer than the file", 28, 0x7FFFFFFF },
        { "a text beyond the file", 32, static_cast<uint32_t>(good.size()) + 1 },
    };
    for (const Damage& damage : damages) {
        std::vector<uint8_t> bytes = good;
        PutWord(bytes, damage.at, damage.value, false);
        EXPECT_FALSE(portable::Catalog::FromMo(bytes).has_value()) << damage.what;
    }
    for (size_t length : { size_t { 0 }, size_t { 3 }, size_t { 20 }, size_t { 40 } })
        EXPECT_FALSE(portable::Catalog::FromMo(std::span(good.data(), length)).has_value()) << length << " bytes";
}

TEST(Catalog, MsgfmtsCatalogsOfThisBuildRead)
{
    const std::optional<portable::Catalog> english
        = portable::ReadCatalog(portable::CatalogPath(KOLVANE_LOCALE_DIR, "en"));
    ASSERT_TRUE(english.has_value());
    ASSERT_NE(english->Find("确定"), nullptr);
    EXPECT_EQ(*english->Find("确定"), "OK");
    EXPECT_NE(english->Find("209 71; 152 50 50 14; 7 34 195 14; 14 7 188 20", "IDD_USERINFO"), nullptr);
    EXPECT_FALSE(portable::ReadCatalog(portable::CatalogPath(KOLVANE_LOCALE_DIR, "xx")).has_value());
}

class ProgramCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() / ("kolvane-catalogs-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_root);
    }
    void TearDown() override
    {
        portable::SetProgramLanguage({}, {});
        std::filesystem::remove_all(m_root);
    }

    // A folder of catalogs with one catalog, whose OK says who it is.
    std::string Folder(const std::string& name, const std::string& language)
    {
        const std::filesystem::path file = portable::CatalogPath((m_root / name).string(), language);
        std::filesystem::create_directories(file.parent_path());
        const std::vector<uint8_t> bytes = MakeMo({ { "确定", name + " " + language } });
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return (m_root / name).string();
    }

    std::filesystem::path m_root;
};

TEST_F(ProgramCatalogTest, TheFirstPreferenceThatAFolderHasIsSpoken)
{
    const std::vector<std::string> folders { Folder("build", "zh_TW"), Folder("installed", "en") };
    const uint64_t before = portable::ProgramCatalogChanges();
    EXPECT_EQ(portable::UseCatalogsIn(folders, std::vector<std::string> { "de_DE.UTF-8", "en_GB.UTF-8" }), "en");
    EXPECT_EQ(portable::ProgramLanguage(), "en");
    EXPECT_EQ(portable::Translate("确定"), "installed en");
    EXPECT_EQ(portable::Translate("取消"), "取消") << "an original the catalog lacks stays";
    EXPECT_GT(portable::ProgramCatalogChanges(), before);

    EXPECT_EQ(portable::UseCatalogsIn(folders, std::vector<std::string> { "zh_HK.UTF-8" }), "zh_TW");
    EXPECT_EQ(portable::Translate("确定"), "build zh_TW");

    // The original: asked for, or no language of the folders asked for.
    for (const std::vector<std::string>& preferences : { std::vector<std::string> { "zh_CN.UTF-8", "en" },
             std::vector<std::string> { "de" }, std::vector<std::string> {} }) {
        EXPECT_EQ(portable::UseCatalogsIn(folders, preferences), "");
        EXPECT_EQ(portable::ProgramLanguage(), "");
        EXPECT_EQ(portable::Translate("确定"), "确定");
    }
}

} // namespace
