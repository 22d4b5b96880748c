#include "ui/g_resource.h"

#include <cstring>

GResource::GResource() : m_hBuffer(NULL) {}

GResource::GResource(UINT id, HMODULE hModule) : m_hBuffer(NULL)
{
    Load(id, hModule);
}

GResource::~GResource()
{
    Empty();
}

void GResource::Empty()
{
    CGdiPlusBitmap::Empty();
    if (m_hBuffer)
    {
        GlobalUnlock(m_hBuffer);
        GlobalFree(m_hBuffer);
        m_hBuffer = NULL;
    }
}

bool GResource::Load(UINT id, HMODULE hModule)
{
    Empty();

    HRSRC hResource = FindResourceW(hModule, MAKEINTRESOURCEW(id), L"PNG_DATA");
    if (!hResource)
        return false;
    const DWORD size = SizeofResource(hModule, hResource);
    if (size == 0)
        return false;
    HGLOBAL hData = LoadResource(hModule, hResource);
    const void* pData = hData ? LockResource(hData) : NULL;
    if (!pData)
        return false;

    m_hBuffer = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!m_hBuffer)
        return false;
    void* pBuffer = GlobalLock(m_hBuffer);
    if (!pBuffer)
    {
        GlobalFree(m_hBuffer);
        m_hBuffer = NULL;
        return false;
    }
    std::memcpy(pBuffer, pData, size);

    IStream* pStream = NULL;
    if (CreateStreamOnHGlobal(m_hBuffer, FALSE, &pStream) == S_OK)
    {
        m_pBitmap = new Gdiplus::Bitmap(pStream);
        pStream->Release();
        if (m_pBitmap && m_pBitmap->GetLastStatus() == Gdiplus::Ok)
            return true;
    }
    Empty();
    return false;
}
