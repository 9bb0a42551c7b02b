/*
 * Opens a field's value with the program the system associates with it, falling back to a web
 * address for actions other than dialing and mail, and reports failures in a message box.
 */
#include "ui/FieldActionOpen.h"

#include "core/ui/OpenFolder.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ShellServices.h"

BOOL OpenFieldActionValue(FieldAction action, LPCTSTR lpszValue, LPCTSTR lpszOwnerName,
                          BOOL bQuoted) {
    CString address, error;
    // A failed build with an empty error fails without a message.
    if (!BuildFieldActionAddress(action, lpszValue, lpszOwnerName, bQuoted, address, error)) {
        if (!error.IsEmpty())
            AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // ShellExecute answers a value above 32 on success.
    if (ShellExecute(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL) > 32)
        return TRUE;
    CString message;
    if (action == FIELD_ACTION_DIAL)
        message.Format("本机没有可以拨打电话的程序，无法拨打 %s。", lpszValue);
    else if (action == FIELD_ACTION_MAIL)
        message.Format("本机没有可以写邮件的程序，无法给 %s 写信。", lpszValue);
    else
        return OpenWebAddress(address);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void ShowMailtoFailure(INT_PTR nResult) {
    CString format, message;
    // SE_ERR_NOASSOC picks one string resource, every other code the other; the code is formatted
    // in as an integer.
    format.LoadString(nResult == SE_ERR_NOASSOC ? 216 : 209);
    message.Format(format, (int)nResult);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

BOOL OpenWebAddress(LPCTSTR lpszAddress) {
    return OpenWithDesktop(lpszAddress, "无法打开网址 %s。", lpszAddress);
}
