// The resources of kolvane.rc for every backend but Win32, which has them from Windows:
// the bitmap and icon files embedded in the program at build time, and what LoadBitmap and
// LoadIcon make of them.
#pragma once

#include <cstdint>
#include <span>

#include "ui/platform/drawing/drawing.h"

namespace portable {

// The raw bytes of an embedded resource file (a .bmp or the .ico), empty when there is
// no resource with that id.
enum class ResourceKind { Bitmap, Icon };
std::span<const uint8_t> FindEmbeddedResource(ResourceKind kind, uint32_t id);

// Decodes an embedded bitmap resource, as LoadBitmap does.
bool DecodeBitmapResource(uint32_t resourceId, Surface* out);

// Loads an embedded icon resource once and answers its handle, null when there is none.
win::HICON LoadIconResource(uint32_t resourceId);

} // namespace portable
