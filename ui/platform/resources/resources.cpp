// Finds the embedded copy of a resource file by kind and number.
#include "ui/platform/resources/embedded_resources.h"

namespace portable {

std::span<const uint8_t> FindEmbeddedResource(ResourceKind kind, uint32_t id)
{
    for (size_t index = 0; index < kEmbeddedResourceCount; ++index) {
        const EmbeddedResource& resource = kEmbeddedResources[index];
        if (resource.kind == kind && resource.id == id)
            return { resource.bytes, resource.size };
    }
    return {};
}

} // namespace portable
