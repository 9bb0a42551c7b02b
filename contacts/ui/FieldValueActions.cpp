/*
 * Lists, opens and mails the values of a contact field or a group property that has an action.
 * Every entry point first finds the value list through PersonList or GroupList, which return null
 * for fields without a usable list. On a null list, menus get no items and the open and mail calls
 * return FALSE. Single values are opened through OpenFieldActionValue with the field's action.
 * Mail to several values is joined into one mailto address and opened through the shell.
 */
#include "contacts/ui/FieldValueActions.h"

#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShellServices.h"

namespace {

// The value list of a contact field or a group property that has an action; null otherwise.
CXStringList* PersonList(_CPerson& person, int nField) {
    if (GetPersonFieldAction(nField) == FIELD_ACTION_NONE)
        return nullptr;
    int nKind = 0;
    void* pData = person.GetFieldData(nField, nKind);
    // Only data of kind 2 is taken as a value list; a field with an action but other data yields
    // null.
    return nKind == 2 ? static_cast<CXStringList*>(pData) : nullptr;
}

CXStringList* GroupList(_CGroup& group, int nProperty) {
    SGroupInfo& info = group.GetInfo();
    // Only properties 7, 9 and 10 have value lists here.
    switch (nProperty) {
    case 7: return &info.phones;
    case 9: return &info.email;
    case 10: return &info.homepage;
    default: return nullptr;
    }
}

// Item nFirstId + j stands for value j, and the current value is checked. Returns the number
// appended, 0 for a null list.
int FillMenu(CMenu& menu, CXStringList* pList, const CString& caption, UINT nFirstId,
             BOOL bWithCaption) {
    if (pList == nullptr)
        return 0;
    int n = 0;
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr; ++n) {
        const CString value = pList->GetNext(pos).GetValue(0);
        menu.AppendMenu(MF_STRING, nFirstId + n, bWithCaption ? caption + value : value);
        if (n == pList->GetCurrentIndex())
            menu.CheckMenuItem(nFirstId + n, MF_BYCOMMAND | MF_CHECKED);
    }
    return n;
}

// Value j of the list, or for j < 0 its current value (the first when none is current); FALSE
// when there is none.
BOOL ValueAt(CXStringList* pList, int j, CString& value) {
    if (pList == nullptr)
        return FALSE;
    if (j < 0)
        j = pList->GetCurrentIndex() >= 0 ? pList->GetCurrentIndex() : 0;
    // An empty list fails here, because the fallback index 0 is not below the count.
    if (j < 0 || j >= (int)pList->GetCount())
        return FALSE;
    value = pList->GetValue(j, 0);
    return TRUE;
}

} // namespace

CXStringList* GetFieldValueList(_CPerson& person, int nField) {
    return PersonList(person, nField);
}

CXStringList* GetPropertyValueList(_CGroup& group, int nProperty) {
    return GroupList(group, nProperty);
}

int FillFieldMenu(CMenu& menu, _CPerson& person, int nField, UINT nFirstId, BOOL bWithCaption) {
    return FillMenu(menu, PersonList(person, nField), GetPersonFieldMenuCaption(nField), nFirstId,
                    bWithCaption);
}

int FillFieldMenu(CMenu& menu, _CGroup& group, int nProperty, UINT nFirstId, BOOL bWithCaption) {
    return FillMenu(menu, GroupList(group, nProperty), GetGroupPropertyMenuCaption(nProperty),
                    nFirstId, bWithCaption);
}

// A j below 0 opens the current value; the contact's name goes along to the action.
BOOL OpenFieldValue(_CPerson& person, int nField, int j, BOOL bQuoted) {
    CString value;
    if (!ValueAt(PersonList(person, nField), j, value))
        return FALSE;
    return OpenFieldActionValue(GetPersonFieldAction(nField), value, person.GetName(), bQuoted);
}

BOOL OpenPropertyValue(_CGroup& group, int nProperty, int j, BOOL bQuoted) {
    CString value;
    if (!ValueAt(GroupList(group, nProperty), j, value))
        return FALSE;
    return OpenFieldActionValue(GetGroupPropertyAction(nProperty), value, group.GetName(),
                                bQuoted);
}

namespace {

// A contact or group with no address to write to: the user is told which, and what is missing.
BOOL TellNoAddress(LPCTSTR lpszOwnerKind, const CString& owner, CString field) {
    // A trailing ':' of the menu caption is dropped before the caption names the missing field.
    field.TrimRight(":");
    CString message;
    message.Format("%s“%s”没有%s，无法发送邮件。", lpszOwnerKind, owner.GetString(),
                   field.GetString());
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

} // namespace

BOOL HasMailAddress(_CPerson& person) {
    CString value;
    return ValueAt(PersonList(person, PF_EMAIL), -1, value);
}

void TellNoMailAddress(_CPerson& person) {
    TellNoAddress("联系人", person.GetName(), GetPersonFieldMenuCaption(PF_EMAIL));
}

BOOL MailToCurrentAddress(_CPerson& person, BOOL bQuoted) {
    if (!HasMailAddress(person)) {
        TellNoMailAddress(person);
        return FALSE;
    }
    return OpenFieldValue(person, PF_EMAIL, -1, bQuoted);
}

BOOL MailToCurrentAddress(_CGroup& group, BOOL bQuoted) {
    CString value;
    // Property 9 is the group's e-mail list, as mapped in GroupList.
    if (!ValueAt(GroupList(group, 9), -1, value))
        return TellNoAddress("组", group.GetName(), GetGroupPropertyMenuCaption(9));
    return OpenPropertyValue(group, 9, -1, bQuoted);
}

// Values for which no mail address can be built are skipped, and the rest are joined with ';'. An
// empty result means none could be built.
CString JoinMailRecipients(const CStringArray& values, LPCTSTR lpszName, BOOL bQuoted) {
    CString recipients;
    for (int i = 0; i < values.GetSize(); ++i) {
        CString address, error;
        if (!BuildFieldActionAddress(FIELD_ACTION_MAIL, values[i], lpszName, bQuoted, address,
                                     error))
            continue;
        if (!recipients.IsEmpty())
            recipients += ";";
        recipients += address.Mid(7); // after "mailto:"
    }
    return recipients;
}

BOOL OpenMailtoAddress(const CString& address) {
    INT_PTR result = ShellExecute(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32; smaller values are error codes, passed
    // on to ShowMailtoFailure.
    if (result > 32)
        return TRUE;
    ShowMailtoFailure(result);
    return FALSE;
}

namespace {

void CollectValues(_CPerson& person, const int* pFields, int nFields, CStringArray& values) {
    for (int i = 0; i < nFields; ++i)
        if (CXStringList* pList = PersonList(person, pFields[i]))
            for (int j = 0; j < (int)pList->GetCount(); ++j)
                values.Add(pList->GetValue(j, 0));
}

} // namespace

// All values of the given fields go into one message. It fails when no address could be built.
BOOL MailAllFieldValues(_CPerson& person, const int* pFields, int nFields, BOOL bQuoted) {
    CStringArray values;
    CollectValues(person, pFields, nFields, values);
    const CString recipients = JoinMailRecipients(values, person.GetName(), bQuoted);
    return !recipients.IsEmpty() && OpenMailtoAddress("mailto:" + recipients);
}

// Each value is opened on its own as a web address; returns how many of them opened.
int OpenAllFieldValues(_CPerson& person, const int* pFields, int nFields) {
    CStringArray values;
    CollectValues(person, pFields, nFields, values);
    int opened = 0;
    for (int i = 0; i < values.GetSize(); ++i)
        if (OpenFieldActionValue(FIELD_ACTION_WEB, values[i], person.GetName(), FALSE))
            ++opened;
    return opened;
}
