// A check box or radio button whose text stands on the piece of its owner's
// painted background that lies under it.
#pragma once
#include "win.h"

class CThemedCheckboxCtrl
    : public CWindowImpl<CThemedCheckboxCtrl, CButtonT<CWindow>, CControlWinTraits>,
      public CCustomDraw<CThemedCheckboxCtrl>
{
public:
    CThemedCheckboxCtrl();
    virtual ~CThemedCheckboxCtrl();

    BEGIN_MSG_MAP(CThemedCheckboxCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
    MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
    MESSAGE_HANDLER(OCM_CTLCOLORSTATIC, OnCtlColorStatic)
    END_MSG_MAP()

    // After SubclassWindow, and on WM_CREATE for a window of its own.
    void Init();

    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMoveOrSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnCtlColorStatic(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    HWND m_hOwner;        // whose painted background shows behind the text
    HBRUSH m_hBackground; // owned; null: the next paint captures it again

private:
    CThemedCheckboxCtrl(const CThemedCheckboxCtrl&);
    CThemedCheckboxCtrl& operator=(const CThemedCheckboxCtrl&);
};
