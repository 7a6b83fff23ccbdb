// The table of resource files embedded in the program, generated at build time from the
// bitmap and icon lines of res/kolvane.rc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/platform/resources/resources.h"

namespace portable {

struct EmbeddedResource {
    ResourceKind kind;
    uint32_t id;
    const uint8_t* bytes;
    size_t size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

} // namespace portable
