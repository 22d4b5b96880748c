// A PNG image from the module's "PNG_DATA" resources, decoded by GDI+.
#pragma once
#include "ui/gdi_plus_bitmap.h"
#include "win.h"

class GResource : public CGdiPlusBitmap
{
public:
    GResource();
    // Loads at once; a failure leaves the image empty.
    GResource(UINT id, HMODULE hModule);
    virtual ~GResource();

    // True when the resource was found and decoded. Any failure leaves the
    // image empty: no bitmap, no buffer.
    bool Load(UINT id, HMODULE hModule);
    // Deletes the bitmap, then unlocks and frees the buffer under it.
    void Empty();

    // Movable copy of the PNG bytes; it stays locked while the bitmap lives
    // because GDI+ reads the image from a stream over it.
    HGLOBAL m_hBuffer;
};
