// Fuzz target: the record read at start-up, ReadTopUser, over any stored text: values of
// the wrong type or size, names without room for their zero, missing or doubled values.
//
// What must hold: the name always ends with a zero within its 64 units; a name that fits
// its field is read whole, up to its first zero; a four-byte value is the score; and
// whatever the store cannot give leaves the record as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/ui/platform/registry/memory_registry_store.h"
#include "ui/format.h"
#include "ui/platform/registry/key_file.h"
#include "ui/platform/registry/registry_value.h"
#include "ui/top_user.h"

namespace {

using fuzz::Check;

// The bytes RegQueryValueEx would give for a value of the record, or nothing when it is
// missing or does not parse.
std::optional<std::string> StoredBytes(const std::optional<portable::KeyFile>& file, const char* name)
{
    const std::optional<std::string> typed = file ? file->Value(fuzz::kTopUserGroup, name) : std::nullopt;
    const std::optional<portable::StoredValue> value = typed ? portable::ParseValue(*typed) : std::nullopt;
    if (!value)
        return std::nullopt;
    std::string bytes(value->Size(), '\0');
    value->CopyTo(bytes.data());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first bytes fill the record before the read, as if something were kept in it;
    // the rest is the stored text.
    FuzzedDataProvider input(data, size);
    TopUserRecord before {};
    if (input.ConsumeBool()) {
        const std::string filler = input.ConsumeBytesAsString(sizeof before);
        std::memcpy(&before, filler.data(), filler.size());
        before.userName[kNameUnits - 1] = u'\0'; // the record's own invariant
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    portable_test::MemoryRegistryStore store;
    store.text = text;
    portable_test::InstalledStore installed(store);
    TopUserRecord record = before;
    ReadTopUser(&record);

    Check(BoundedLength(record.userName, kNameUnits) < kNameUnits, "the name ends within its 64 units");
    Check(store.replaces == 0, "reading writes nothing");

    const std::optional<portable::KeyFile> file = portable::KeyFile::Parse(text);
    const std::optional<std::string> name = StoredBytes(file, "username");
    if (name && name->size() <= sizeof record.userName) {
        // The stored bytes, then zeros: read whole, up to the first zero unit.
        char16_t expected[kNameUnits] = {};
        std::memcpy(expected, name->data(), name->size());
        const size_t length = BoundedLength(expected, kNameUnits);
        Check(length < kNameUnits, "a name that fits has room for its zero");
        Check(std::u16string_view(record.userName, BoundedLength(record.userName, kNameUnits))
                == std::u16string_view(expected, length),
            "a name that fits is read whole");
    } else {
        Check(std::memcmp(record.userName, before.userName, sizeof record.userName) == 0,
            "a name that is missing or too long leaves the field as it was");
    }

    const std::optional<std::string> score = StoredBytes(file, "Scores");
    if (score && score->size() == sizeof record.score) {
        int32_t expected = 0;
        std::memcpy(&expected, score->data(), sizeof expected);
        Check(record.score == expected, "a four-byte value is the score");
    } else if (!score || score->size() > sizeof record.score) {
        Check(record.score == before.score, "a score that is missing or too long leaves the field as it was");
    } else {
        Check(record.score == 0, "a value shorter than four bytes is no score");
    }
    return 0;
}
