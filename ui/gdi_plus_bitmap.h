// Owner of one GDI+ bitmap; the base of the images the dialogs load.
#pragma once
#include "win.h"

class CGdiPlusBitmap
{
public:
    CGdiPlusBitmap();
    virtual ~CGdiPlusBitmap();

    // Deletes the bitmap held, if any.
    void Empty();

    operator Gdiplus::Bitmap*() const { return m_pBitmap; }

    Gdiplus::Bitmap* m_pBitmap; // owned; null when empty

private:
    CGdiPlusBitmap(const CGdiPlusBitmap&);
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&);
};
