/*
 * Keeps a node's name and parent link, and compares nodes by collating their names.
 */
#include "core/GroupItem.h"

#include "platform/base/Collate.h"

void CGroupItem::SetName(LPCTSTR lpszName) {
    m_strName = lpszName != nullptr ? lpszName : "";
    NoteRenamed();
}

CGroup* CGroupItem::SetParent(CGroup* pParent) {
    CGroup* old = m_pParent;
    m_pParent = pParent;
    return old;
}

int CGroupItem::CompareName(const CGroupItem* pOther) const {
    // A null other node compares as an empty name.
    return GbkCollate(m_strName, pOther != nullptr ? (LPCTSTR)pOther->m_strName : "");
}
