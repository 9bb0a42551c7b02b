#include "contacts/SmsDoc.h"

#include <cstring>

#include "core/LunarDate.h"
#include "platform/base/Archive.h"

IMPLEMENT_DYNCREATE(CSmsDoc, CQuillmarBaseDoc)

namespace {
// A file of this kind opened as another kind of document is named for what it is.
[[maybe_unused]] const BOOL g_fileKind =
    CQuillmarBaseDoc::RegisterFileKind(RUNTIME_CLASS(CSmsDoc), 81);
} // namespace

CSmsDoc::CSmsDoc() = default;

CSmsDoc::~CSmsDoc() = default;

void CSmsDoc::Serialize(CArchive& ar) {
    CQuillmarBaseDoc::Serialize(ar);
    m_root.Serialize(ar);
}

void CSmsDoc::DeleteContents() {
    // The selection pointed into the tree that is going away.
    SetCurrentObject(nullptr);
    SetCurrentBox(nullptr);
    m_root.RemoveAll();
    m_solarBirthdays.RemoveAll();
    m_lunarBirthdays.RemoveAll();
    CQuillmarBaseDoc::DeleteContents();
}

BOOL CSmsDoc::OnSaveDocument(LPCTSTR lpszPathName) {
    // The contacts file their birthdays as they are written; a save that fails part-way (or
    // before the first contact) has filed only some, and the index is made again in full.
    m_solarBirthdays.RemoveAll();
    m_lunarBirthdays.RemoveAll();
    BOOL bSaved;
    {
        _CPerson::CBirthdayFiling filing(m_solarBirthdays, m_lunarBirthdays);
        bSaved = CQuillmarBaseDoc::OnSaveDocument(lpszPathName);
    }
    if (!bSaved)
        RebuildBirthdayMaps();
    return bSaved;
}

void CSmsDoc::RebuildBirthdayMaps() {
    m_solarBirthdays.RemoveAll();
    m_lunarBirthdays.RemoveAll();
    m_root.AddBirthdaysTo(m_solarBirthdays, m_lunarBirthdays);
}

namespace {

// An item per name of a day's names as they were filed (joined by "\n", an empty name kept).
int AddBirthdayItems(const CString& names, int nColour, CKovCalendarCellItemList& items) {
    const char* p = names.GetString();
    const char* const end = p + names.GetLength();
    for (int nAdded = 1;; ++nAdded) {
        const char* next = static_cast<const char*>(std::memchr(p, '\n', (size_t)(end - p)));
        CKovCalendarCellItem item;
        item.m_nKind = CKovCalendarCellItem::KIND_BIRTHDAY;
        item.m_strText = CString(p, (int)((next != nullptr ? next : end) - p));
        item.m_nColour = nColour;
        items.AddTail(item);
        if (next == nullptr)
            return nAdded;
        p = next + 1;
    }
}

} // namespace

int CSmsDoc::GetCalendarItems(const CDate& date, CKovCalendarCellItemList& items, BOOL bTestOnly) {
    // The names are read where the maps keep them: a day of a large book has hundreds.
    const CBirthdayMap::CPair* solarNames =
        m_solarBirthdays.PLookup(BirthdayKey(date.GetMonth(), date.GetDay()));
    const CBirthdayMap::CPair* lunarNames = nullptr;
    CLunarDate lunar;
    if (date.IsValid() && lunar.SetFromSolar(date))
        lunarNames = m_lunarBirthdays.PLookup(BirthdayKey(lunar.GetMonth(), lunar.GetDay()));
    if (bTestOnly)
        return solarNames == nullptr && lunarNames == nullptr ? 0 : 1;
    int nAdded = 0;
    if (solarNames != nullptr)
        nAdded += AddBirthdayItems(solarNames->value, 1, items);
    if (lunarNames != nullptr)
        nAdded += AddBirthdayItems(lunarNames->value, 0, items);
    return nAdded;
}

int CSmsDoc::GetObjectKind(CObject* pObject) {
    if (dynamic_cast<_CPerson*>(pObject) != nullptr)
        return KIND_PERSON;
    if (dynamic_cast<_CGroup*>(pObject) != nullptr)
        return KIND_GROUP;
    return KIND_NONE;
}

_CSmsBox* CSmsDoc::GetSelectedPersonBox() const {
    auto* pPerson = dynamic_cast<_CPerson*>(GetCurrentObject());
    return pPerson != nullptr ? &pPerson->GetSmsBox() : nullptr;
}

_CGroup* CSmsDoc::GetSelectedGroup() const {
    return dynamic_cast<_CGroup*>(GetCurrentObject());
}
