#include "links/ui/TaskProgress.h"

#include "links/ui/DialogPump.h"
#include "links/ui/DlgSendSmsProgress.h"

CTaskProgress::CTaskProgress(CWnd* pParent, const CString& strTitle, const CString& strLabel,
                             const CString& strSubject, ULONGLONG nShowFrom)
    : m_pParent(pParent), m_strTitle(strTitle), m_strLabel(strLabel), m_strSubject(strSubject),
      m_nShowFrom(nShowFrom) {}

CTaskProgress::~CTaskProgress() {
    if (m_pWnd != nullptr)
        m_pWnd->DestroyProgress();
}

BOOL CTaskProgress::Show() {
    m_bShown = TRUE;
    auto* pWnd = new CDlgSendSmsProgress(this, m_pParent);
    if (!pWnd->CreateModeless()) {
        delete pWnd;
        return FALSE;
    }
    m_pWnd = pWnd;
    m_pWnd->ShowForTask(m_strTitle, m_strLabel, m_strSubject);
    return TRUE;
}

void CTaskProgress::ShowNow() {
    if (m_bShown || !Show())
        return;
    m_bPumped = TRUE;
    m_lastPump = std::chrono::steady_clock::now();
    // The work that follows serves nothing until it can tell how far it came, which may be
    // seconds away: the window is to be seen before it starts.
    PumpWindowMessagesUntilShown(m_pWnd, kShownWithinMs);
}

BOOL CTaskProgress::Step(ULONGLONG nDone, ULONGLONG nTotal) {
    if (m_pWnd == nullptr) {
        if (m_bShown)
            return FALSE; // the window went away: nobody waits for the rest
        if (nTotal < m_nShowFrom)
            return TRUE;
        if (!Show())
            return TRUE;
    }
    // The window is served a few dozen times a second, not after every step.
    const auto now = std::chrono::steady_clock::now();
    if (m_bPumped && now - m_lastPump < std::chrono::milliseconds(40))
        return !m_bStop;
    m_bPumped = TRUE;
    m_lastPump = now;
    const int nPercent = nTotal > 0 ? (int)(nDone * 100 / nTotal) : 100;
    CString status;
    status.Format("已读取%d%%", nPercent);
    m_pWnd->SetTaskProgress(nPercent, status);
    m_pWnd->PumpMessages();
    return !m_bStop && m_pWnd != nullptr;
}
