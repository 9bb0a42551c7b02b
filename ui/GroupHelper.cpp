/*
 * Carries out each record change on both sides, the group and content lists and the tree items
 * that show them. Lookups go from an item to its record through the item data, or through the
 * lookup callback when one is set. Going the other way they read the handle each record keeps.
 * Insertion first asks GetImages to fill the member image pairs, then builds the item and binds
 * the record to it. Moves, deletes and re-sorts share one order: notify the listener, take the
 * record out of its list, Unbind the old item, put the record back, build a new item, and only
 * then delete the old one. New-record and rename edits keep their arguments in the pending members
 * from the begin phase until EndLabelEdit, which always clears them.
 */
#include "ui/GroupHelper.h"

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Wnd.h"

#include <algorithm>
#include <vector>

namespace {

// Turns a record into its common node base, and only for groups and contents. Any other object,
// and null, gives null, so callers can test a single pointer.
CGroupItem* NodeOf(CObject* pObject) {
    if (pObject == nullptr)
        return nullptr;
    if (pObject->IsKindOf(RUNTIME_CLASS(CGroup)))
        return static_cast<CGroup*>(pObject);
    if (pObject->IsKindOf(RUNTIME_CLASS(CContent)))
        return static_cast<CContent*>(pObject);
    return nullptr;
}

// The handle the record keeps. It can be stale or 0, and GetObjectItem is the only lookup here
// that checks it against the tree.
HTREEITEM ItemOf(const CGroupItem* pNode) {
    return pNode != nullptr ? (HTREEITEM)pNode->GetTreeItem() : nullptr;
}

// Counts both subgroups and contents; CollapseIfFirstChild reads a total of 1 as "the child just
// added is the only one".
int ChildCount(const CGroup* pGroup) {
    return pGroup->GetSubgroupCount() + (int)pGroup->GetContentList().GetCount();
}

} // namespace

// Kind 1 searches the subgroup list and kind 2 the content list; any other kind finds nothing.
POSITION FindGroupChildByItem(CGroup* pGroup, int kind, HTREEITEM hItem) {
    if (pGroup == nullptr || hItem == nullptr)
        return nullptr;
    if (kind == 1) {
        for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;) {
            // The position is saved before GetNext moves it on, so the answer points at the
            // matching entry itself and not at the one after it.
            POSITION here = pos;
            if (ItemOf(pGroup->GetNextSubgroup(pos)) == hItem)
                return here;
        }
    } else if (kind == 2) {
        for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
            POSITION here = pos;
            if (ItemOf(pGroup->GetNextContent(pos)) == hItem)
                return here;
        }
    }
    return nullptr;
}

void CGroupHelper::SetRuntimeClasses(CRuntimeClass* pGroupClass, CRuntimeClass* pContentClass) {
    m_pGroupClass = pGroupClass;
    m_pContentClass = pContentClass;
}

// Each negative argument leaves its stored index alone. SetImageIndexes(-1, -1, 7, 8) changes only
// the content pair.
void CGroupHelper::SetImageIndexes(int group, int groupSel, int content, int contentSel) {
    if (group >= 0)
        m_nGroupImage = group;
    if (groupSel >= 0)
        m_nGroupSelImage = groupSel;
    if (content >= 0)
        m_nContentImage = content;
    if (contentSel >= 0)
        m_nContentSelImage = contentSel;
}

// ---- Lookup ---------------------------------------------------------------------------------

HTREEITEM CGroupHelper::GetObjectItem(CObject* pObject) const {
    // A record's stored handle may outlive its item, so it is answered only while the tree still
    // holds that item.
    HTREEITEM hItem = ItemOf(NodeOf(pObject));
    return hItem != nullptr && m_pTree != nullptr && m_pTree->IsValidItem(hItem) ? hItem : nullptr;
}

CObject* CGroupHelper::GetItemObject(HTREEITEM hItem) const {
    // TVI_ROOT is a placement marker, not a real item, so it carries no data to read.
    if (hItem == nullptr || hItem == TVI_ROOT || m_pTree == nullptr)
        return nullptr;
    if (m_lookupCallback)
        return m_lookupCallback(hItem);
    // InsertGroupItem and InsertContentItem store the record as a CObject pointer, so this cast
    // gives back the same pointer it was stored as.
    return reinterpret_cast<CObject*>(m_pTree->GetItemData(hItem));
}

CGroup* CGroupHelper::GetGroup(HTREEITEM hItem) const {
    CObject* pObject = GetItemObject(hItem);
    return pObject != nullptr && pObject->IsKindOf(RUNTIME_CLASS(CGroup))
               ? static_cast<CGroup*>(pObject)
               : nullptr;
}

CContent* CGroupHelper::GetContent(HTREEITEM hItem) const {
    CObject* pObject = GetItemObject(hItem);
    return pObject != nullptr && pObject->IsKindOf(RUNTIME_CLASS(CContent))
               ? static_cast<CContent*>(pObject)
               : nullptr;
}

// The numbers 1 and 2 are the same kind codes used by the image callback and FindGroupChildByItem.
int CGroupHelper::GetItemKind(HTREEITEM hItem) const {
    CObject* pObject = GetItemObject(hItem);
    if (pObject == nullptr)
        return 0;
    if (pObject->IsKindOf(RUNTIME_CLASS(CGroup)))
        return 1;
    if (pObject->IsKindOf(RUNTIME_CLASS(CContent)))
        return 2;
    return 0;
}

// ---- Images ---------------------------------------------------------------------------------

void CGroupHelper::CallImageCallback(CObject* pRecord, int kind, int* pImage, int* pSelImage) {
    if (m_imageCallback)
        m_imageCallback(pRecord, kind, pImage, pSelImage);
}

void CGroupHelper::GetImages(CObject* pRecord, int kind) {
    // Without a record, as in BeginNew's temporary item, the kind alone picks the pair.
    bool group = pRecord != nullptr ? pRecord->IsKindOf(RUNTIME_CLASS(CGroup)) : kind == 1;
    // The callback writes straight into the stored pairs, which then serve as the images for the
    // item being built next. With no callback set, the pair keeps its last value.
    if (group)
        CallImageCallback(pRecord, 1, &m_nGroupImage, &m_nGroupSelImage);
    else
        CallImageCallback(pRecord, 2, &m_nContentImage, &m_nContentSelImage);
}

void CGroupHelper::NotifyContentCreated(CContent* pContent) {
    if (m_pListener != nullptr)
        m_pListener->OnContentCreated(pContent);
}

void CGroupHelper::UpdateItemImage(HTREEITEM hItem) {
    if (hItem == nullptr || m_pTree == nullptr)
        return;
    // Kind 0 (no record) takes the content pair.
    int kind = GetItemKind(hItem);
    GetImages(GetItemObject(hItem), kind);
    if (kind == 1)
        m_pTree->SetItemImage(hItem, m_nGroupImage, m_nGroupSelImage);
    else
        m_pTree->SetItemImage(hItem, m_nContentImage, m_nContentSelImage);
}

void CGroupHelper::UpdateItemText(HTREEITEM hItem) {
    if (CGroupItem* pNode = NodeOf(GetItemObject(hItem)))
        m_pTree->SetItemText(hItem, pNode->GetName());
}

void CGroupHelper::SetGroupOverlay(HTREEITEM hItem, CGroup* pGroup) {
    // Only a group that has FLAG_PASSWORD and a positive m_nLockedOverlay gets an overlay. Among
    // those, a locked group gets m_nLockedOverlay and an unlocked one gets m_nPasswordOverlay.
    if ((pGroup->GetFlags() & CGroup::FLAG_PASSWORD) == 0 || m_nLockedOverlay <= 0)
        return;
    int overlay = pGroup->IsLocked() ? m_nLockedOverlay : m_nPasswordOverlay;
    m_pTree->SetItemState(hItem, INDEXTOOVERLAYMASK(overlay), TVIS_OVERLAYMASK);
}

// ---- Insertion ------------------------------------------------------------------------------

HTREEITEM CGroupHelper::InsertGroupItem(HTREEITEM hParent, CGroup* pGroup, HTREEITEM hAfter,
                                        int flags, BOOL bKeepBinding) {
    if (pGroup == nullptr || m_pTree == nullptr)
        return nullptr;
    // The listener may hide a group. In that case no item is made for it or for anything below it.
    if (m_pListener != nullptr && !m_pListener->CanShowGroup(pGroup))
        return nullptr;
    GetImages(pGroup, 1);
    // The static_cast to CObject puts the CObject part of the record in the item data, which is
    // what GetItemObject casts back from.
    HTREEITEM hItem = m_pTree->InsertItem(
        TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, pGroup->GetName(), m_nGroupImage,
        m_nGroupSelImage, 0, 0, (LPARAM)static_cast<CObject*>(pGroup),
        hParent != nullptr ? hParent : TVI_ROOT, hAfter);
    if (hItem == nullptr)
        return nullptr;
    SetGroupOverlay(hItem, pGroup);
    // With bKeepBinding the record still points at its earlier item. Unbind later clears a
    // record's link only through the item that the link names.
    if (!bKeepBinding)
        pGroup->SetTreeItem((DWORD_PTR)hItem);
    // The listener runs after the binding is set and before any children exist.
    if (m_pListener != nullptr)
        m_pListener->OnGroupItemBuilt(hItem, pGroup);
    // The same flags are passed down, so a nonzero value builds the whole subtree below the new
    // item.
    if (flags != 0)
        InsertChildren(hItem, pGroup, TVI_LAST, flags, bKeepBinding);
    // A group whose flags hold 0x400 opens expanded right after it is built, children included.
    if (pGroup->GetFlags() & 0x400)
        m_pTree->Expand(hItem, TVE_EXPAND);
    return hItem;
}

HTREEITEM CGroupHelper::GetInsertAfterItem(CGroup* pGroup) {
    // The nearest earlier sibling that is shown: a sibling kept out of the tree has no item.
    for (CGroup* pPrev = pGroup->GetPrevSiblingGroup(); pPrev != nullptr;
         pPrev = pPrev->GetPrevSiblingGroup()) {
        if (HTREEITEM h = ItemOf(pPrev))
            return h;
    }
    // With no shown earlier sibling the group goes first, ahead of its parent's contents, which
    // InsertContent always places after the subgroups.
    return TVI_FIRST;
}

HTREEITEM CGroupHelper::InsertGroup(CGroup* pGroup, int flags) {
    if (pGroup == nullptr)
        return nullptr;
    // Only a group with no parent record goes under the tree root.
    HTREEITEM hParent = TVI_ROOT;
    if (CGroup* pParent = pGroup->GetParent()) {
        hParent = ItemOf(pParent);
        // A parent that is not shown keeps its children out of the tree too.
        if (hParent == nullptr)
            return nullptr;
    }
    // The default bKeepBinding is FALSE, so the group is bound to the new item.
    return InsertGroupItem(hParent, pGroup, GetInsertAfterItem(pGroup), flags);
}

HTREEITEM CGroupHelper::InsertContentItem(HTREEITEM hParent, HTREEITEM hAfter, CContent* pContent,
                                          BOOL bKeepBinding) {
    if (pContent == nullptr || m_pTree == nullptr)
        return nullptr;
    GetImages(pContent, 2);
    HTREEITEM hItem = m_pTree->InsertItem(
        TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, pContent->GetName(),
        m_nContentImage, m_nContentSelImage, 0, 0, (LPARAM)static_cast<CObject*>(pContent),
        hParent != nullptr ? hParent : TVI_ROOT, hAfter);
    if (hItem == nullptr)
        return nullptr;
    if (!bKeepBinding)
        pContent->SetTreeItem((DWORD_PTR)hItem);
    if (m_pListener != nullptr)
        m_pListener->OnContentItemBuilt(hItem, pContent);
    return hItem;
}

HTREEITEM CGroupHelper::InsertContent(CContent* pContent) {
    if (pContent == nullptr)
        return nullptr;
    CGroup* pGroup = pContent->GetParent();
    // A content whose group is not shown gets no item.
    HTREEITEM hParent = ItemOf(pGroup);
    if (hParent == nullptr)
        return nullptr;
    HTREEITEM hAfter = TVI_FIRST;
    // The content sibling that GetSibling(FALSE) returns is used as the anchor when it has an
    // item. Otherwise the anchor is the last shown subgroup. With neither, the content goes first.
    if (HTREEITEM hPrev = ItemOf(pContent->GetSibling(FALSE)))
        hAfter = hPrev;
    else {
        for (CGroup* pLast = pGroup->GetLastSubGroup(); pLast != nullptr;
             pLast = pLast->GetPrevSiblingGroup()) {
            if (HTREEITEM h = ItemOf(pLast)) {
                hAfter = h;
                break;
            }
        }
    }
    return InsertContentItem(hParent, hAfter, pContent);
}

HTREEITEM CGroupHelper::InsertChildren(HTREEITEM hParent, CGroup* pGroup, HTREEITEM hAfter,
                                       int flags, BOOL bKeepBinding) {
    if (pGroup == nullptr)
        return nullptr;
    if (hParent == nullptr)
        hParent = TVI_ROOT;
    // Each inserted child becomes the anchor for the next one, so children keep their list order.
    // Subgroups come before contents. The answer is the last item built, or null if none was
    // built.
    HTREEITEM hLast = nullptr;
    if (flags & InsertGroups) {
        for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;) {
            if (HTREEITEM h =
                    InsertGroupItem(hParent, pGroup->GetNextSubgroup(pos), hAfter, flags,
                                    bKeepBinding))
                hAfter = hLast = h;
        }
    }
    if (flags & InsertContents) {
        for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;) {
            if (HTREEITEM h =
                    InsertContentItem(hParent, hAfter, pGroup->GetNextContent(pos), bKeepBinding))
                hAfter = hLast = h;
        }
    }
    return hLast;
}

BOOL CGroupHelper::AddObjectToGroup(CObject* pObject, CGroup* pTarget, BOOL bSorted) {
    if (pObject == nullptr || pTarget == nullptr)
        return FALSE;
    // After the record change the item is built through InsertGroup or InsertContent. Its answer
    // is not checked, so the result is TRUE even when the target is not shown and no item appears.
    if (pObject->IsKindOf(RUNTIME_CLASS(CGroup))) {
        auto* pGroup = static_cast<CGroup*>(pObject);
        // A group put below itself would own itself and drop out of every tree.
        if (pTarget->IsSelfOrDescendantOf(pGroup))
            return FALSE;
        // Both TRUE arguments are passed to AddSubgroup in every call of that form in this file.
        pTarget->AddSubgroup(pGroup, bSorted, nullptr, TRUE, TRUE);
        InsertGroup(pGroup, InsertGroups | InsertContents);
        return TRUE;
    }
    if (pObject->IsKindOf(RUNTIME_CLASS(CContent))) {
        auto* pContent = static_cast<CContent*>(pObject);
        pTarget->AddContent(pContent, bSorted, nullptr, TRUE, TRUE);
        InsertContent(pContent);
        return TRUE;
    }
    return FALSE;
}

// ---- Changes --------------------------------------------------------------------------------

CGroup* CGroupHelper::TargetGroupOf(HTREEITEM hTarget) const {
    // Dropping onto a content counts as dropping onto its group.
    if (CGroup* pGroup = GetGroup(hTarget))
        return pGroup;
    if (CContent* pContent = GetContent(hTarget))
        return pContent->GetParent();
    return nullptr;
}

void CGroupHelper::Unbind(HTREEITEM hItem) {
    if (hItem == nullptr || m_pTree == nullptr)
        return;
    // Children are unbound first, so the whole subtree is unbound before any of it goes.
    for (HTREEITEM h = m_pTree->GetChildItem(hItem); h != nullptr;
         h = m_pTree->GetNextSiblingItem(h))
        Unbind(h);
    if (CGroupItem* pNode = NodeOf(GetItemObject(hItem))) {
        // The link is cleared only when the record points at this very item. A record rebound to a
        // newer item keeps that link.
        if (ItemOf(pNode) == hItem)
            pNode->SetTreeItem(0);
    }
    // With a lookup callback the item data is not the record, so it is left alone.
    if (!m_lookupCallback)
        m_pTree->SetItemData(hItem, 0);
}

void CGroupHelper::CollapseIfFirstChild(HTREEITEM hTarget, CGroup* pTarget) {
    if (hTarget == nullptr || pTarget == nullptr || ChildCount(pTarget) != 1)
        return;
    // Clearing TVIS_EXPANDEDONCE makes the tree send its expanding notification again on the next
    // expand. The collapsed state makes a fresh expand button show.
    m_pTree->Expand(hTarget, TVE_COLLAPSE);
    m_pTree->SetItemState(hTarget, 0, TVIS_EXPANDEDONCE);
}

HTREEITEM CGroupHelper::CopyItem(HTREEITEM hSource, HTREEITEM hTarget, BOOL bSorted,
                                 POSITION posRef, BOOL bAfter, BOOL bMakeLink) {
    CGroup* pTarget = TargetGroupOf(hTarget);
    if (pTarget == nullptr || m_pTree == nullptr)
        return nullptr;
    HTREEITEM hNew = nullptr;
    if (CGroup* pSource = GetGroup(hSource)) {
        // Copies need a runtime class to create the new record. Without one, nothing is copied.
        if (m_pGroupClass == nullptr)
            return nullptr;
        // DYNAMIC_DOWNCAST gives null when the created object is not a group, and the copy is then
        // dropped.
        auto* pCopy = DYNAMIC_DOWNCAST(CGroup, m_pGroupClass->CreateObject());
        if (pCopy == nullptr)
            return nullptr;
        pCopy->CopyFrom(pSource);
        pTarget->AddSubgroup(pCopy, bSorted, posRef, bAfter, TRUE);
        // The new item goes after the nearest shown earlier sibling, and m_nInsertFlags decides
        // which children get items.
        hNew = InsertGroupItem(ItemOf(pTarget), pCopy, GetInsertAfterItem(pCopy), m_nInsertFlags);
    } else if (CContent* pSource = GetContent(hSource)) {
        CContent* pCopy = nullptr;
        // A link copy comes from the source itself through CreateVirtualCopy and does not need the
        // content runtime class.
        if (bMakeLink)
            pCopy = pSource->CreateVirtualCopy();
        else if (m_pContentClass != nullptr) {
            pCopy = DYNAMIC_DOWNCAST(CContent, m_pContentClass->CreateObject());
            if (pCopy != nullptr)
                pCopy->CopyFrom(pSource);
        }
        if (pCopy == nullptr)
            return nullptr;
        pTarget->AddContent(pCopy, bSorted, posRef, bAfter, TRUE);
        hNew = InsertContent(pCopy);
    } else {
        return nullptr;
    }
    // The collapse runs only when an item was actually built.
    if (hNew != nullptr)
        CollapseIfFirstChild(ItemOf(pTarget), pTarget);
    return hNew;
}

BOOL CGroupHelper::MoveItem(HTREEITEM& hSource, HTREEITEM hTarget, BOOL bSorted, POSITION posRef,
                            BOOL bAfter) {
    HTREEITEM hOld = hSource;
    CGroup* pTarget = TargetGroupOf(hTarget);
    CObject* pObject = GetItemObject(hOld);
    // Clearing the caller's handle first means every early FALSE leaves it 0, as the header
    // promises.
    hSource = nullptr;
    if (pTarget == nullptr || pObject == nullptr || m_pTree == nullptr)
        return FALSE;
    // A reference entry that is the moved record itself would be gone once it leaves its list.
    if (posRef != nullptr) {
        // A CGroup is itself the list of its subgroups, so a group's reference position is looked
        // up in the group and a content's in its content list.
        const CObList& list = pObject->IsKindOf(RUNTIME_CLASS(CGroup))
                                  ? static_cast<const CObList&>(*pTarget)
                                  : pTarget->GetContentList();
        if (list.GetAt(posRef) == pObject)
            return FALSE;
    }
    // The old parent and the selection are read now, because the old item is deleted later.
    HTREEITEM hOldParent = m_pTree->GetParentItem(hOld);
    BOOL bWasSelected = m_pTree->GetSelectedItem() == hOld;
    HTREEITEM hNew = nullptr;
    if (pObject->IsKindOf(RUNTIME_CLASS(CGroup))) {
        auto* pGroup = static_cast<CGroup*>(pObject);
        // Into itself or below itself would cut the subtree loose from every root.
        if (pTarget->IsSelfOrDescendantOf(pGroup))
            return FALSE;
        if (m_pListener != nullptr) {
            m_pListener->OnBeforeMove(hOld, hTarget);
            // The listener may have moved the selection from the item's children onto it.
            bWasSelected = m_pTree->GetSelectedItem() == hOld;
        }
        // The record leaves its old list before it is unbound. Unbind then clears the links of the
        // whole old subtree, so InsertGroupItem can bind every record to its new item.
        if (CGroup* pOldParent = pGroup->GetParent())
            pOldParent->RemoveSubgroup(pGroup, FALSE);
        Unbind(hOld);
        pTarget->AddSubgroup(pGroup, bSorted, posRef, bAfter, TRUE);
        // The old item still exists here but no record points at it any more, so
        // GetInsertAfterItem never anchors the new item on it.
        hNew = InsertGroupItem(ItemOf(pTarget), pGroup, GetInsertAfterItem(pGroup), m_nInsertFlags);
    } else if (pObject->IsKindOf(RUNTIME_CLASS(CContent))) {
        auto* pContent = static_cast<CContent*>(pObject);
        if (m_pListener != nullptr) {
            m_pListener->OnBeforeMove(hOld, hTarget);
            // The listener may have moved the selection from the item's children onto it.
            bWasSelected = m_pTree->GetSelectedItem() == hOld;
        }
        if (CGroup* pOldGroup = pContent->GetParent())
            pOldGroup->RemoveContent(pContent, FALSE);
        Unbind(hOld);
        pTarget->AddContent(pContent, bSorted, posRef, bAfter, TRUE);
        hNew = InsertContent(pContent);
    } else {
        return FALSE;
    }
    // The old item goes only after the new one is built and holds all the bindings.
    m_pTree->DeleteItem(hOld);
    // An old parent left with no child items gets its image refreshed, because the callback may
    // choose a different pair for it.
    if (hOldParent != nullptr && m_pTree->GetChildItem(hOldParent) == nullptr)
        UpdateItemImage(hOldParent);
    CollapseIfFirstChild(ItemOf(pTarget), pTarget);
    // Selection follows the record only when the moved item was selected, whether at the start or
    // after the listener ran.
    if (bWasSelected && hNew != nullptr)
        m_pTree->Select(hNew, TVGN_CARET);
    hSource = hNew;
    return hNew != nullptr;
}

BOOL CGroupHelper::DeleteItem(HTREEITEM hItem) {
    if (hItem == nullptr || m_pTree == nullptr)
        return FALSE;
    HTREEITEM hParent = m_pTree->GetParentItem(hItem);
    CObject* pObject = GetItemObject(hItem);
    int kind = GetItemKind(hItem);
    // An item with no record is just removed from the tree.
    if (kind == 0) {
        m_pTree->DeleteItem(hItem);
    } else if (kind == 1) {
        auto* pGroup = static_cast<CGroup*>(pObject);
        if (m_pListener != nullptr)
            m_pListener->OnBeforeDelete(hItem);
        // The items go first, unbound, so that nothing seen while they go names a dead record.
        Unbind(hItem);
        m_pTree->DeleteItem(hItem);
        pGroup->RemoveFromParent(TRUE);
    } else {
        auto* pContent = static_cast<CContent*>(pObject);
        if (m_pListener != nullptr)
            m_pListener->OnBeforeDelete(hItem);
        CGroup* pGroup = pContent->GetParent();
        // A content that names a parent which does not list it is left untouched, and the result
        // is FALSE. The listener has already been told by then.
        if (pGroup != nullptr && pGroup->GetContentList().Find(pContent) == nullptr)
            return FALSE;
        Unbind(hItem);
        m_pTree->DeleteItem(hItem);
        // A content with no parent is deleted here directly.
        if (pGroup != nullptr)
            pGroup->RemoveContent(pContent, TRUE);
        else
            delete pContent;
    }
    // A parent left with no child items gets its image refreshed, as in MoveItem.
    if (hParent != nullptr && m_pTree->GetChildItem(hParent) == nullptr)
        UpdateItemImage(hParent);
    return TRUE;
}

void CGroupHelper::DeleteGroupItem(HTREEITEM hItem) {
    CGroup* pGroup = GetGroup(hItem);
    // Runs without the null and tree checks of DeleteItem.
    Unbind(hItem);
    m_pTree->DeleteItem(hItem);
    if (pGroup != nullptr)
        pGroup->RemoveFromParent(TRUE);
}

HTREEITEM CGroupHelper::ResortItem(HTREEITEM hItem) {
    CObject* pObject = GetItemObject(hItem);
    if (pObject == nullptr || m_pTree == nullptr)
        return nullptr;
    if (pObject->IsKindOf(RUNTIME_CLASS(CGroup))) {
        auto* pGroup = static_cast<CGroup*>(pObject);
        CGroup* pParent = pGroup->GetParent();
        // A group with no parent has no sibling list to sort within, so its item stays as it is.
        if (pParent == nullptr)
            return hItem;
        // The record is taken out, its item removed, and the record added back sorted. InsertGroup
        // then builds the new item with both groups and contents below it.
        pParent->RemoveSubgroup(pGroup, FALSE);
        Unbind(hItem);
        m_pTree->DeleteItem(hItem);
        pParent->AddSubgroup(pGroup, TRUE, nullptr, TRUE, TRUE);
        return InsertGroup(pGroup, InsertGroups | InsertContents);
    }
    if (pObject->IsKindOf(RUNTIME_CLASS(CContent))) {
        auto* pContent = static_cast<CContent*>(pObject);
        CGroup* pGroup = pContent->GetParent();
        if (pGroup == nullptr)
            return hItem;
        pGroup->RemoveContent(pContent, FALSE);
        Unbind(hItem);
        m_pTree->DeleteItem(hItem);
        pGroup->AddContent(pContent, TRUE, nullptr, TRUE, TRUE);
        return InsertContent(pContent);
    }
    return nullptr;
}

// Takes every child that sorts before the last one kept in order out of the list (with its item),
// then puts each back in its sorted place (after any equal names) with a new item. Answers how
// many were taken. The taken children are sorted first and merged in one pass, so a folder of
// thousands of cards re-sorts without comparing each against the whole list.
template <class Add, class Build>
static int ResortList(CGroupHelper& helper, CObList& list, Add add, Build build) {
    // Suppose children are named A, C, B, D, E. A and C are kept, B sorts before C and is taken,
    // and D and E are kept. That leaves A C D E plus [B], and the merge puts B back in front of C.
    std::vector<CObject*> taken;
    CGroupItem* pLast = nullptr;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        POSITION here = pos;
        CObject* pChild = list.GetNext(pos);
        CGroupItem* pNode = NodeOf(pChild);
        if (pNode == nullptr)
            continue;
        // The comparison is against the last kept child, not the one just before. In A, D, B, C, D
        // is kept and both B and C are taken.
        if (pLast != nullptr && pNode->CompareName(pLast) < 0) {
            taken.push_back(pChild);
            list.RemoveAt(here);
            // Taken children lose their items at once; kept children keep theirs.
            if (HTREEITEM h = ItemOf(pNode))
                helper.RemoveItemOnly(h);
        } else {
            pLast = pNode;
        }
    }
    // The stable sort keeps taken children with equal names in their old order.
    std::stable_sort(taken.begin(), taken.end(), [](CObject* a, CObject* b) {
        return NodeOf(a)->CompareName(NodeOf(b)) < 0;
    });
    // The list position never moves back. Taken children arrive in sorted order, so each one's
    // place is at or after the place of the one before.
    POSITION pos = list.GetHeadPosition();
    for (CObject* pChild : taken) {
        // Using <= steps past equal names, so a taken child goes after the kept children with the
        // same name.
        while (pos != nullptr && NodeOf(list.GetAt(pos))->CompareName(NodeOf(pChild)) <= 0)
            list.GetNext(pos);
        add(pChild, pos);
    }
    // Items are built only after every child is back in its list. That way the anchors found by
    // InsertContent and GetInsertAfterItem reflect the final order.
    for (CObject* pChild : taken)
        build(pChild);
    return (int)taken.size();
}

void CGroupHelper::RemoveItemOnly(HTREEITEM hItem) {
    Unbind(hItem);
    m_pTree->DeleteItem(hItem);
}

int CGroupHelper::ResortContents(CGroup* pGroup) {
    if (pGroup == nullptr || m_pTree == nullptr)
        return 0;
    return ResortList(
        *this, pGroup->GetContentList(),
        [&](CObject* p, POSITION before) {
            // A null position means no kept child sorts after this one. Only then is bAfter TRUE;
            // in every other case the child goes before the position.
            pGroup->AddContent(static_cast<CContent*>(p), FALSE, before, before == nullptr, TRUE);
        },
        [&](CObject* p) { InsertContent(static_cast<CContent*>(p)); });
}

int CGroupHelper::ResortSubgroups(CGroup* pGroup) {
    if (pGroup == nullptr || m_pTree == nullptr)
        return 0;
    return ResortList(
        *this, *pGroup,
        [&](CObject* p, POSITION before) {
            pGroup->AddSubgroup(static_cast<CGroup*>(p), FALSE, before, before == nullptr, TRUE);
        },
        [&](CObject* p) { InsertGroup(static_cast<CGroup*>(p), m_nInsertFlags); });
}

void CGroupHelper::MoveChildren(CGroup* pTarget, CGroup* pSource) {
    if (pTarget == nullptr || pSource == nullptr || pTarget == pSource)
        return;
    // Whether the target was empty is recorded now, because the collapse at the end is only for a
    // target that gets its first children here.
    BOOL bHadChildren = !pTarget->IsEmpty();
    while (pSource->GetSubgroupCount() > 0) {
        // RemoveHead takes from the group's own list, which holds the subgroups. The parent link
        // is cleared before the group is added to the target.
        auto* pGroup = static_cast<CGroup*>(pSource->RemoveHead());
        pGroup->SetParent(nullptr);
        pTarget->AddSubgroup(pGroup, TRUE, nullptr, TRUE, TRUE);
        // Each child gets items only when the target is shown; otherwise InsertGroup and
        // InsertContent build nothing.
        InsertGroup(pGroup, m_nInsertFlags);
    }
    CObList& contents = pSource->GetContentList();
    while (!contents.IsEmpty()) {
        auto* pContent = static_cast<CContent*>(contents.RemoveHead());
        pContent->SetParent(nullptr);
        pTarget->AddContent(pContent, TRUE, nullptr, TRUE, TRUE);
        InsertContent(pContent);
    }
    if (!bHadChildren && !pTarget->IsEmpty()) {
        if (HTREEITEM h = ItemOf(pTarget)) {
            m_pTree->Expand(h, TVE_COLLAPSE);
            m_pTree->SetItemState(h, 0, TVIS_EXPANDEDONCE);
        }
    }
}

CObject* CGroupHelper::CloneObjectInto(CObject* pObject, CGroup* pTarget, BOOL bSorted,
                                       POSITION posRef, BOOL bAfter) {
    if (pObject == nullptr || pTarget == nullptr)
        return nullptr;
    // Only the record is cloned and added to the target; no tree item is made for the copy.
    if (pObject->IsKindOf(RUNTIME_CLASS(CContent))) {
        if (m_pContentClass == nullptr)
            return nullptr;
        auto* pCopy = DYNAMIC_DOWNCAST(CContent, m_pContentClass->CreateObject());
        if (pCopy == nullptr)
            return nullptr;
        pCopy->CopyFrom(static_cast<CContent*>(pObject));
        pTarget->AddContent(pCopy, bSorted, posRef, bAfter, TRUE);
        return pCopy;
    }
    if (!pObject->IsKindOf(RUNTIME_CLASS(CGroup)) || m_pGroupClass == nullptr)
        return nullptr;
    auto* pCopy = DYNAMIC_DOWNCAST(CGroup, m_pGroupClass->CreateObject());
    if (pCopy == nullptr)
        return nullptr;
    pCopy->CopyFrom(static_cast<CGroup*>(pObject));
    pTarget->AddSubgroup(pCopy, bSorted, posRef, bAfter, TRUE);
    return pCopy;
}

void CGroupHelper::CollapseAll(HTREEITEM hItem) {
    if (hItem == nullptr || m_pTree == nullptr)
        return;
    // Descendants are collapsed before the item itself.
    for (HTREEITEM h = m_pTree->GetChildItem(hItem); h != nullptr;
         h = m_pTree->GetNextSiblingItem(h))
        CollapseAll(h);
    if (m_pTree->GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) {
        m_pTree->Expand(hItem, TVE_COLLAPSE);
        // Only items that were expanded have their image refreshed, since the image pair may
        // depend on that state.
        UpdateItemImage(hItem);
    }
}

// ---- Label edits ----------------------------------------------------------------------------

CString CGroupHelper::ProposeName(CGroup* pParent, const CString& base, BOOL bGroup) const {
    auto taken = [&](const CString& name) {
        // With no parent, no name counts as taken, so the base name is used as it is.
        if (pParent == nullptr)
            return false;
        return (bGroup ? pParent->FindSubgroupNode(name) : pParent->FindContentNode(name)) !=
               nullptr;
    };
    if (!taken(base))
        return base;
    CString candidate;
    // Numbers 1 to 1000 are tried in turn. With "New" and "New1" taken, the loop stops at "New2".
    for (int i = 1; i <= 1000; ++i) {
        candidate.Format("%s%d", base.GetString(), i);
        if (!taken(candidate))
            break;
    }
    return candidate;
}

void CGroupHelper::BeginLabelEditOf(HTREEITEM hItem) {
    // The tree opens a label editor only while it has TVS_EDITLABELS, so the style is turned on
    // first. EndLabelEdit turns it off again unless label edits were made permanent.
    m_pTree->ModifyStyle(0, TVS_EDITLABELS);
    m_pTree->EditLabel(hItem);
}

HTREEITEM CGroupHelper::BeginNew(BOOL bGroup, HTREEITEM hParent, BOOL bSorted, POSITION posRef,
                                 BOOL bAfter) {
    if (m_pTree == nullptr)
        return nullptr;
    CGroup* pParent = GetGroup(hParent);
    // A new content needs a parent group. A new group may start at the tree root.
    if (!bGroup && pParent == nullptr)
        return nullptr;
    CString name = ProposeName(pParent, bGroup ? m_strDefaultGroupName : m_strDefaultContentName,
                               bGroup);
    // No record exists yet, so the kind alone picks the images for the temporary item.
    GetImages(nullptr, bGroup ? 1 : 2);
    HTREEITEM hAfter = TVI_FIRST;
    // A reference item set through SetReferenceItem places the temporary item after it when bAfter
    // is set. Otherwise the temporary item goes after its previous sibling, which puts it right
    // before the reference item, or first when it has none.
    if (m_hPendingRefItem != nullptr) {
        if (bAfter)
            hAfter = m_hPendingRefItem;
        else if (HTREEITEM hPrev = m_pTree->GetPrevSiblingItem(m_hPendingRefItem))
            hAfter = hPrev;
    }
    int image = bGroup ? m_nGroupImage : m_nContentImage;
    int selImage = bGroup ? m_nGroupSelImage : m_nContentSelImage;
    HTREEITEM hParentItem = hParent != nullptr ? hParent : TVI_ROOT;
    // The temporary item carries no record data and is deleted when the edit ends.
    HTREEITEM hTemp = m_pTree->InsertItem(name, image, selImage, hParentItem, hAfter);
    if (hTemp == nullptr)
        return nullptr;
    // These members carry the begin phase's arguments to EndNewGroup or EndNewContent.
    // ResetPending clears them.
    m_nEditMode = bGroup ? EditNewGroup : EditNewContent;
    m_bPendingSorted = bSorted;
    m_bPendingAfter = bAfter;
    m_posPendingRef = posRef;
    m_hPendingParent = hParent;
    if (hParent != nullptr)
        m_pTree->Expand(hParent, TVE_EXPAND);
    BeginLabelEditOf(hTemp);
    return hTemp;
}

HTREEITEM CGroupHelper::NewGroup(BOOL bBegin, HTREEITEM hParent, BOOL bSorted, POSITION posRef,
                                 BOOL bAfter, HTREEITEM hEdited) {
    if (bBegin)
        return BeginNew(TRUE, hParent, bSorted, posRef, bAfter);
    return EndNewGroup(hParent, hEdited);
}

HTREEITEM CGroupHelper::NewContent(BOOL bBegin, HTREEITEM hParent, BOOL bSorted, POSITION posRef,
                                   BOOL bAfter, HTREEITEM hEdited) {
    if (bBegin)
        return BeginNew(FALSE, hParent, bSorted, posRef, bAfter);
    return EndNewContent(hParent, hEdited);
}

HTREEITEM CGroupHelper::EndNewGroup(HTREEITEM hParent, HTREEITEM hEdited) {
    CGroup* pParent = GetGroup(hParent);
    // The text is read before the temporary item goes. The temporary item is deleted on every
    // path, including when no group is created.
    CString name = hEdited != nullptr ? m_pTree->GetItemText(hEdited) : CString();
    if (hEdited != nullptr)
        m_pTree->DeleteItem(hEdited);
    if (pParent == nullptr || m_pGroupClass == nullptr)
        return nullptr;
    auto* pGroup = DYNAMIC_DOWNCAST(CGroup, m_pGroupClass->CreateObject());
    if (pGroup == nullptr)
        return nullptr;
    pGroup->SetName(name);
    POSITION posRef = m_posPendingRef;
    // An unsorted insert with no explicit position falls back to the reference item's entry in the
    // subgroup list.
    if (!m_bPendingSorted && posRef == nullptr && m_hPendingRefItem != nullptr)
        posRef = FindGroupChildByItem(pParent, 1, m_hPendingRefItem);
    // If the parent refuses the new group, it is deleted here and no item is built.
    if (pParent->AddSubgroup(pGroup, m_bPendingSorted, posRef, m_bPendingAfter, TRUE) == nullptr) {
        delete pGroup;
        return nullptr;
    }
    // The parent's bound item is used when it has one; otherwise the item the edit was started
    // under is used.
    HTREEITEM hItem = InsertGroupItem(ItemOf(pParent) != nullptr ? ItemOf(pParent) : hParent,
                                      pGroup, GetInsertAfterItem(pGroup), m_nInsertFlags);
    if (hItem != nullptr)
        m_pTree->Select(hItem, TVGN_CARET);
    return hItem;
}

HTREEITEM CGroupHelper::EndNewContent(HTREEITEM hParent, HTREEITEM hEdited) {
    CGroup* pParent = GetGroup(hParent);
    CString name = hEdited != nullptr ? m_pTree->GetItemText(hEdited) : CString();
    if (pParent == nullptr || m_pContentClass == nullptr) {
        if (hEdited != nullptr)
            m_pTree->DeleteItem(hEdited);
        return nullptr;
    }
    auto* pContent = DYNAMIC_DOWNCAST(CContent, m_pContentClass->CreateObject());
    if (pContent == nullptr) {
        if (hEdited != nullptr)
            m_pTree->DeleteItem(hEdited);
        return nullptr;
    }
    pContent->SetName(name);
    // The listener hears of the new content after it is named and before the temporary item is
    // deleted and the content joins a list.
    NotifyContentCreated(pContent);
    if (hEdited != nullptr)
        m_pTree->DeleteItem(hEdited);
    POSITION posRef = m_posPendingRef;
    if (!m_bPendingSorted && posRef == nullptr && m_hPendingRefItem != nullptr)
        posRef = FindGroupChildByItem(pParent, 2, m_hPendingRefItem);
    if (pParent->AddContent(pContent, m_bPendingSorted, posRef, m_bPendingAfter, TRUE) == nullptr) {
        delete pContent;
        return nullptr;
    }
    HTREEITEM hItem = InsertContent(pContent);
    if (hItem != nullptr)
        m_pTree->Select(hItem, TVGN_CARET);
    return hItem;
}

HTREEITEM CGroupHelper::RenameGroup(HTREEITEM hItem, BOOL bBegin, BOOL bResort) {
    if (bBegin) {
        m_nEditMode = EditRenameGroup;
        BeginLabelEditOf(hItem);
        return hItem;
    }
    return EndRename(hItem, bResort);
}

HTREEITEM CGroupHelper::RenameContent(HTREEITEM hItem, BOOL bBegin, BOOL bResort) {
    if (bBegin) {
        m_nEditMode = EditRenameContent;
        BeginLabelEditOf(hItem);
        return hItem;
    }
    return EndRename(hItem, bResort);
}

HTREEITEM CGroupHelper::EndRename(HTREEITEM hItem, BOOL bResort) {
    CObject* pObject = GetItemObject(hItem);
    CGroupItem* pNode = NodeOf(pObject);
    if (pNode == nullptr)
        return nullptr;
    // The tree's item text already holds the edited label, so it is compared with the record's
    // name. An unchanged name answers null and nothing is done.
    CString text = m_pTree->GetItemText(hItem);
    if (text == pNode->GetName())
        return nullptr;
    pNode->SetName(text);
    CGroup* pParent = pNode->GetParent();
    // With no resort, or a record that has no parent, only the label is refreshed and the item
    // stays where it is.
    if (!bResort || pParent == nullptr) {
        UpdateItemText(hItem);
        return hItem;
    }
    // The item goes before the record moves within its parent's list. The new item is then placed
    // by the record's new list order.
    Unbind(hItem);
    m_pTree->DeleteItem(hItem);
    HTREEITEM hNew = nullptr;
    if (pObject->IsKindOf(RUNTIME_CLASS(CGroup))) {
        auto* pGroup = static_cast<CGroup*>(pObject);
        pParent->MoveSubGroup(pGroup, TRUE, nullptr, TRUE);
        hNew = InsertGroup(pGroup, m_nInsertFlags);
    } else {
        auto* pContent = static_cast<CContent*>(pObject);
        pParent->RepositionContent(pContent, TRUE, nullptr, TRUE);
        hNew = InsertContent(pContent);
    }
    if (hNew != nullptr)
        m_pTree->Select(hNew, TVGN_CARET);
    return hNew;
}

BOOL CGroupHelper::BeginRename(HTREEITEM hItem) {
    // An edit already marked, for example by the begin phase of RenameGroup or by SetEditMode, is
    // allowed as it is.
    if (m_nEditMode != EditNone)
        return TRUE;
    switch (GetItemKind(hItem)) {
    case 1:
        m_nEditMode = EditRenameGroup;
        return TRUE;
    case 2:
        m_nEditMode = EditRenameContent;
        return TRUE;
    default:
        return FALSE;
    }
}

void CGroupHelper::ResetPending() {
    m_bPendingSorted = TRUE;
    m_bPendingAfter = TRUE;
    m_posPendingRef = nullptr;
    m_hPendingRefItem = nullptr;
    m_hPendingParent = nullptr;
}

HTREEITEM CGroupHelper::EndLabelEdit(HTREEITEM hParent, HTREEITEM hEdited) {
    // A negative key state means Ctrl is held as the edit ends; a rename then keeps its place in
    // the list and is not re-sorted.
    BOOL bCtrl = GetKeyState(VK_CONTROL) < 0;
    HTREEITEM hResult = nullptr;
    switch (m_nEditMode) {
    case EditNewGroup:
        hResult = EndNewGroup(hParent, hEdited);
        break;
    case EditRenameGroup:
    case EditRenameContent:
        hResult = EndRename(hEdited, !bCtrl);
        break;
    case EditNewContent:
        hResult = EndNewContent(hParent, hEdited);
        break;
    default:
        break;
    }
    // The mode, the editing style and the pending arguments are reset on every path, so the next
    // edit starts clean.
    m_nEditMode = EditNone;
    if (!m_bLabelEditPermanent && m_pTree != nullptr)
        m_pTree->ModifyStyle(TVS_EDITLABELS, 0);
    ResetPending();
    return hResult;
}

void CGroupHelper::EnableLabelEdit(BOOL bPermanent) {
    m_bLabelEditPermanent = bPermanent;
    if (m_pTree != nullptr)
        m_pTree->ModifyStyle(bPermanent ? 0 : TVS_EDITLABELS, bPermanent ? TVS_EDITLABELS : 0);
}

void CGroupHelper::FinishLabelEdit() {
    // Nothing is done unless an editor is open. FALSE keeps the typed text.
    if (m_pTree != nullptr && m_pTree->GetEditControl() != nullptr)
        m_pTree->EndEditLabelNow(FALSE);
}
