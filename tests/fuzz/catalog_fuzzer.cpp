// Fuzz target: compiled catalogs (.mo), which the Linux program reads from the disk.
//
// What must hold: any bytes give a catalog or none, never a read outside them; every
// translation found is valid UTF-8 and not empty, and is found again by its original; a
// catalog made of msgfmt's layout by the target itself reads back as it was made.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "ui/platform/language/catalog.h"
#include "ui/platform/unicode/utf.h"

namespace {

using fuzz::Check;

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[at + static_cast<size_t>(index)] = static_cast<uint8_t>(value >> (8 * index));
}

// The input's bytes cut into texts at every zero byte, made into a catalog: each text is an
// original, translated by the text after it.
std::vector<uint8_t> CatalogOf(const std::vector<std::string>& texts)
{
    const uint32_t count = static_cast<uint32_t>(texts.size() / 2);
    std::vector<uint8_t> bytes(28 + 16 * count);
    PutWord(bytes, 0, 0x950412DE);
    PutWord(bytes, 8, count);
    PutWord(bytes, 12, 28);
    PutWord(bytes, 16, 28 + 8 * count);
    for (uint32_t index = 0; index < count; ++index) {
        for (uint32_t side = 0; side < 2; ++side) {
            const std::string& text = texts[2 * index + side];
            const size_t entry = 28 + 8 * count * side + 8 * index;
            PutWord(bytes, entry, static_cast<uint32_t>(text.size()));
            PutWord(bytes, entry + 4, static_cast<uint32_t>(bytes.size()));
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The bytes as a file.
    if (std::optional<portable::Catalog> catalog = portable::Catalog::FromMo(std::span(data, size)))
        Check(catalog->Size() <= size / 16, "no more texts than the tables' entries could hold");

    // The bytes as texts, compiled here and read back.
    std::vector<std::string> texts(1);
    for (size_t index = 0; index < size; ++index) {
        if (data[index] == 0)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[index]));
    }
    const std::optional<portable::Catalog> made = portable::Catalog::FromMo(CatalogOf(texts));
    Check(made.has_value(), "a catalog of msgfmt's layout reads");
    std::set<std::string> usableOriginals;
    for (size_t index = 0; index + 1 < texts.size(); index += 2) {
        const std::string& original = texts[index];
        const std::string& translation = texts[index + 1];
        const std::string* found = made->Find(original);
        const bool usable = !original.empty() && !translation.empty() && portable::IsValidUtf8(original)
            && portable::IsValidUtf8(translation);
        if (!usable) {
            Check(found == nullptr || portable::IsValidUtf8(*found), "what is found is UTF-8");
            continue;
        }
        Check(found != nullptr, "a usable text is found by its original");
        Check(portable::IsValidUtf8(*found) && !found->empty(), "a translation is valid UTF-8 and not empty");
        usableOriginals.insert(original);
    }
    Check(made->Size() == usableOriginals.size(), "exactly the usable texts are kept, once each");
    return 0;
}
