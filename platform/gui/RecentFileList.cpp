#include "platform/gui/RecentFileList.h"

#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"
#include "platform/base/Profile.h"
#include "platform/gui/DocTemplate.h"
#include "platform/gui/Menu.h"

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat,
                                 int nSize, int nMaxDispLen)
    : m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nStart(nStart),
      m_nMaxDisplayLength(nMaxDispLen), m_nSize(nSize > 0 ? nSize : 1),
      m_arrNames((size_t)m_nSize) {}

void CRecentFileList::Add(LPCTSTR lpszPathName) {
    if (!lpszPathName || !*lpszPathName)
        return;
    CString path = lpszPathName;
    int found = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i)
        if (AfxComparePath(m_arrNames[i], path)) {
            found = i;
            break;
        }
    for (int i = found; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[m_nSize - 1].Empty();
}

void CRecentFileList::ReadList() {
    CProfileStore store;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = store.GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList() {
    CProfileStore store;
    // The section is written afresh so that entries of a longer list do not linger.
    store.WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        if (m_arrNames[i].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        store.WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR, int, BOOL) const {
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[nIndex].IsEmpty())
        return FALSE;
    strName = GetDisplayNames()[(size_t)nIndex];
    return TRUE;
}

std::vector<CString> CRecentFileList::GetDisplayNames() const {
    // Shown as the system writes them; the entries themselves stay as they were stored.
    std::vector<CString> paths((size_t)m_nSize), shown((size_t)m_nSize);
    std::vector<int> room((size_t)m_nSize, m_nMaxDisplayLength);
    for (size_t i = 0; i < paths.size(); ++i)
        if (!m_arrNames[i].IsEmpty()) {
            paths[i] = DisplayPathFromProgramPath(m_arrNames[i]);
            shown[i] = AbbreviatePath(paths[i], room[i]);
        }
    // Two books of one name in folders whose names are long both shrink to "/.../name": every
    // entry whose text another one shows too is given the room of its next longer form, and
    // again while texts meet, so that each shows only as much more as sets it apart. An entry
    // shown whole has nothing more to show.
    for (;;) {
        std::vector<bool> alike(shown.size(), false);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (!shown[i].IsEmpty() && shown[i] == shown[j])
                    alike[i] = alike[j] = true;
        bool grown = false;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (!alike[i] || shown[i] == paths[i])
                continue;
            // The smallest room that shows more: forms only grow with the room, and at the
            // path's own length it is shown whole.
            int low = room[i], high = paths[i].GetLength();
            while (high - low > 1) {
                const int mid = low + (high - low) / 2;
                if (AbbreviatePath(paths[i], mid) == shown[i])
                    low = mid;
                else
                    high = mid;
            }
            room[i] = high;
            shown[i] = AbbreviatePath(paths[i], high);
            grown = true;
        }
        if (!grown)
            return shown;
    }
}

CString CRecentFileList::AbbreviatePath(const CString& path, int nMaxLength) {
    if (path.GetLength() <= nMaxLength)
        return path;
    // The text is GBK, whose trail bytes are never '/': the folders are found byte by byte.
    const int slash = path.ReverseFind('/');
    CString name = path.Mid(slash + 1);
    if (name.IsEmpty())
        return path;
    // The root, "...", then as many of the last folders as fit, then the name: the longest
    // tail from a '/' after the root that fits.
    const int root = path[0] == '/' ? 1 : 0;
    static const char kDots[] = "...";
    const int room = nMaxLength - root - (int)(sizeof kDots - 1);
    for (int from = root; from <= slash; ++from)
        if (path[from] == '/' && path.GetLength() - from <= room)
            return path.Left(root) + kDots + path.Mid(from);
    // Not even the root and the name: the name alone, shortened at a whole character with the
    // dots in the room left when it is longer still.
    if (name.GetLength() > nMaxLength && nMaxLength > 3) {
        int keep = (int)GbkFitLength(name, (size_t)name.GetLength(), (size_t)nMaxLength - 3);
        name = name.Left(keep) + kDots;
    }
    return name;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
    CMenu* menu = pCmdUI->m_pMenu;
    if (m_strOriginal.IsEmpty() && menu)
        menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (m_arrNames[0].IsEmpty()) {
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (!menu)
        return;
    // The items of the list, wherever they are, go; the new ones take their place.
    for (int i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(pCmdUI->m_nID + i, MF_BYCOMMAND);
    const std::vector<CString> names = GetDisplayNames();
    for (int i = 0; i < m_nSize; ++i) {
        CString name = names[(size_t)i];
        if (name.IsEmpty())
            break;
        // A '&' in a name must not turn into a mnemonic.
        name.Replace("&", "&&");
        CString text;
        text.Format("&%d %s", (int)(i + 1 + m_nStart) % 10, (LPCTSTR)name);
        menu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + i, text);
    }
    // The caller goes on after the last item inserted.
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
