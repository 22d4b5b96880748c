#include "ui/gdi_plus_bitmap.h"

CGdiPlusBitmap::CGdiPlusBitmap() : m_pBitmap(NULL) {}

CGdiPlusBitmap::~CGdiPlusBitmap()
{
    Empty();
}

void CGdiPlusBitmap::Empty()
{
    delete m_pBitmap;
    m_pBitmap = NULL;
}
