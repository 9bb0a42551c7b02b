/*
 * Gives the leaf record base its default behaviour: most virtuals store, copy and report nothing,
 * and subclasses supply the record data. The logic of its own covers links, tree placement and
 * comparison. A link is made by recording the source's path (GetLinkPath) and is resolved again by
 * looking that path up from the root group. GetPath, GetSibling and GetVirtualSource all go
 * through the parent group, so a leaf in no group has no path and no siblings, and cannot be
 * resolved. CompareByField first replaces each link with its source, then compares either the raw
 * field storage or copied field values.
 */
#include "core/Content.h"

#include "core/Group.h"
#include "core/QuillmarBaseDoc.h"

IMPLEMENT_SERIAL(CContent, CObject, 1)

CContent::CContent(LPCTSTR lpszName) {
    SetName(lpszName);
}

CContent::~CContent() {
    // Every leaf, subclass instances included, passes itself to CQuillmarBaseDoc::ForgetObject
    // while it is destroyed.
    CQuillmarBaseDoc::ForgetObject(this);
}

void CContent::Serialize(CArchive&) {}

void CContent::CopyFrom(const CContent*) {}

CContent* CContent::Clone() const {
    return nullptr;
}

CContent* CContent::CreateInstance(LPCTSTR lpszName) const {
    return new CContent(lpszName);
}

void* CContent::GetFieldData(int, int& nKind) {
    nKind = FIELD_NONE;
    return nullptr;
}

BOOL CContent::GetFieldValue(int, FieldValue&) {
    return FALSE;
}

CString CContent::GetText() {
    return CString();
}

BOOL CContent::IsVirtual() const {
    return FALSE;
}

void CContent::GetVirtualPath(CString& strPath) const {
    strPath.Empty();
}

CContent* CContent::GetVirtualSource() {
    CString path;
    GetVirtualPath(path);
    // With no parent there is no tree to search; in the base the recorded path is empty.
    if (GetParent() == nullptr)
        return nullptr;
    return GetParent()->GetRootGroup()->FindItemByPath(path, FALSE);
}

CString CContent::GetLinkPath() const {
    CString path;
    // For a leaf "Ann" in group "Friends" below the top, this gives "Friends\Ann".
    GetPath(path, nullptr, TRUE, "\\", FALSE);
    return path;
}

CContent* CContent::CreateVirtualCopy() {
    // A link is never copied as a link, so links do not chain, and a leaf needs a parent to have a
    // path.
    if (IsVirtual() || GetParent() == nullptr)
        return nullptr;
    CString path = GetLinkPath();
    CContent* pLink = CreateInstance(GetName());
    // The new link belongs to the caller and is in no group until the caller adds it to one.
    if (pLink != nullptr)
        pLink->SetVirtualLink(path, this);
    return pLink;
}

void CContent::LinkTo(CContent* pSource) {
    if (pSource != nullptr)
        SetVirtualLink(pSource->GetLinkPath(), pSource);
}

void CContent::SetVirtualLink(LPCTSTR, CContent*) {}

CContent* CContent::GetSibling(BOOL bNext) const {
    if (GetParent() == nullptr)
        return nullptr;
    const CObList& list = GetParent()->GetContentList();
    POSITION pos = list.Find(const_cast<CContent*>(this));
    if (pos == nullptr)
        return nullptr;
    // GetNext and GetPrev return the current element and move pos one step, so pos now holds the
    // neighbour, or null past either end.
    if (bNext)
        list.GetNext(pos);
    else
        list.GetPrev(pos);
    return pos != nullptr ? static_cast<CContent*>(list.GetAt(pos)) : nullptr;
}

CContent* CContent::ResolveLink() {
    if (IsVirtual()) {
        if (CContent* pSource = GetVirtualSource())
            return pSource;
    }
    return this;
}

void CContent::GetPath(CString& strPath, const CGroup* pStop, BOOL bIncludeName,
                       LPCTSTR lpszSeparator, BOOL bIncludeTop) const {
    strPath.Empty();
    // The separator is added only after a non-empty parent path, so a leaf whose parent path is
    // empty gets just its name; a null separator adds nothing.
    if (GetParent() != nullptr)
        GetParent()->GetPath(strPath, pStop, bIncludeTop);
    if (bIncludeName) {
        if (!strPath.IsEmpty())
            strPath += lpszSeparator != nullptr ? lpszSeparator : "";
        strPath += GetName();
    }
}

int CContent::CompareByField(CContent* a, CContent* b, int nField) {
    if (a == nullptr || b == nullptr)
        return 0;
    a = a->ResolveLink();
    b = b->ResolveLink();
    int nKindA = FIELD_NONE, nKindB = FIELD_NONE;
    void* pA = a->GetFieldData(nField, nKindA);
    void* pB = b->GetFieldData(nField, nKindB);
    if (pA != nullptr && pB != nullptr) {
        // Storage of two different kinds cannot be read as one.
        if (nKindA != nKindB)
            return 0;
        return CompareFieldValues(FieldValue{nKindA, pA}, FieldValue{nKindA, pB});
    }
    // This point is reached when either storage is null. Both values are then read into holders of
    // kind A; a kind with no holder, or a field either leaf cannot supply, compares as equal.
    if (nKindA == FIELD_NONE)
        return 0;
    FieldValueHolder holderA, holderB;
    FieldValue valueA = holderA.MakeValue(nKindA);
    FieldValue valueB = holderB.MakeValue(nKindA);
    if (valueA.pValue == nullptr)
        return 0;
    if (a->GetFieldValue(nField, valueA) && b->GetFieldValue(nField, valueB))
        return CompareFieldValues(valueA, valueB);
    return 0;
}
