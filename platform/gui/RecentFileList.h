// The list of recently used files: kept in a profile section as "File1", "File2", ... and shown in
// a menu in place of its first command (ID_FILE_MRU_FILE1 and the following ids).
#pragma once

#include "platform/base/CString.h"

#include <vector>

class CCmdUI;

#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FIRST 0xE110
#define ID_FILE_MRU_LAST 0xE11F

class CRecentFileList {
public:
    // nStart: the index shown for the first entry (usually 0), lpszSection and lpszEntryFormat
    // ("File%d") name the profile values, nSize the number of entries kept, nMaxDispLen the
    // longest name shown in a menu.
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                    int nMaxDispLen = 30);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    // Entries from the front; an unused one is empty.
    CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
    // Puts a path in front; the same file (letters compared without case) moves there instead
    // of appearing twice, and the last entry falls off a full list.
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();
    // The name shown for an entry, its path as the system writes it shortened by AbbreviatePath
    // to nMaxDispLen; when other entries would show the same text, each of them shows as much
    // more of its path as tells it from the others (see GetDisplayNames). FALSE for an empty
    // entry.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                BOOL bAtLeastName = TRUE) const;
    // The names of all entries, an empty one for each unused entry. No two look alike unless
    // their whole paths do: an entry whose shortened name another one shows too is shortened
    // less, step by step, until none does.
    std::vector<CString> GetDisplayNames() const;
    // A path of GBK text in at most nMaxLength bytes: whole when it fits, else shortened in the
    // middle to its root, "...", as many of its last folders as fit and the file name
    // ("/.../文档/工作/通讯录.sms"); else the file name alone, else the file name shortened with
    // "..." (never inside a double-byte character).
    static CString AbbreviatePath(const CString& path, int nMaxLength);
    // Replaces the menu item being updated by "&1 name", "&2 name", ... (one per used entry), or
    // shows it disabled when the list is empty.
    virtual void UpdateMenu(CCmdUI* pCmdUI);

    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal; // the text of the menu item before the list replaced it
    UINT m_nStart;
    int m_nMaxDisplayLength;

protected:
    int m_nSize;
    std::vector<CString> m_arrNames;
};
