#include "platform/gui/WndProc.h"

#include "platform/base/Exception.h"
#include "platform/base/Gbk.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndPrivate.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <map>
#include <new>
#include <string>
#include <utility>

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    return w ? w->WindowProc(message, wParam, lParam) : 0;
}

namespace {

// A failure is told once the message that failed is over: the window layer may be in the middle
// of painting or of a mouse press, and a box opened there would run a loop of its own inside it.
// While one such box waits, further failures (a view whose painting fails each time it is
// uncovered, say) show none of their own.
bool g_failureToldOrPending = false;

void TellFailure(std::string text) {
    if (g_failureToldOrPending)
        return;
    g_failureToldOrPending = true;
    auto tell = [text = std::move(text)] {
        AfxMessageBox(CString(text.data(), (int)text.size()), MB_OK | MB_ICONEXCLAMATION);
        g_failureToldOrPending = false;
    };
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), tell, Qt::QueuedConnection);
    else
        tell();
}

// What a standard exception says, as GBK text: the library's own texts are ASCII; a text of
// the program's may be GBK or UTF-8.
std::string ExceptionText(const char* what) {
    const std::string text = what != nullptr ? what : "";
    bool utf8 = true, ascii = true;
    for (size_t i = 0; i < text.size() && utf8;) {
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
        const size_t n = Utf8SequenceLength(p, text.size() - i);
        utf8 = n > 0;
        ascii = ascii && n == 1;
        i += n;
    }
    if (!utf8 || ascii)
        return text;
    const CString gbk = Utf8ToGbk(text);
    return std::string(gbk.GetString(), (size_t)gbk.GetLength());
}

} // namespace

void AfxReportDispatchException() {
    // Nothing may leave here: a second exception out of a catch block would end the program.
    try {
        try {
            throw;
        } catch (CException* e) {
            // A CUserException carries no message: the user was told already, or cancelled.
            std::string text;
            if (!e->IsKindOf(RUNTIME_CLASS(CUserException))) {
                const CString message = e->GetErrorMessage();
                text = message.IsEmpty()
                           ? std::string("发生了意外错误。")
                           : std::string(message.GetString(), (size_t)message.GetLength());
            }
            e->Delete();
            if (!text.empty())
                TellFailure(std::move(text));
        } catch (const std::bad_alloc&) {
            TellFailure("内存不足，操作没有完成。");
        } catch (const std::exception& e) {
            TellFailure("发生了意外错误，操作没有完成：" + ExceptionText(e.what()));
        } catch (...) {
            TellFailure("发生了意外错误，操作没有完成。");
        }
    } catch (...) {
        // Not even the words could be made: the program goes on without them.
    }
}

LRESULT AfxCallWndProc(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!pWnd || !pWnd->m_hWnd)
        return 0;
    try {
        if (WNDPROC proc = pWnd->m_p->proc)
            return proc(pWnd->m_hWnd, message, wParam, lParam);
        return pWnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // The message fails, not the program: its handler stopped where it threw, the user is
        // told, and every open document can still be saved. A window whose creation failed is
        // not made.
        AfxReportDispatchException();
        return message == WM_CREATE ? -1 : 0;
    }
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w || nIndex != GWLP_WNDPROC)
        return 0;
    return (LONG_PTR)(w->m_p->proc ? w->m_p->proc : &AfxWndProc);
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w || nIndex != GWLP_WNDPROC || !dwNewLong)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
    auto proc = (WNDPROC)dwNewLong;
    w->m_p->proc = proc == &AfxWndProc ? nullptr : proc;
    return old;
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, message, wParam, lParam) : 0;
}

namespace {

// (window, hook) -> the procedure the hook replaced on that window.
std::map<std::pair<HWND, WNDPROC>, WNDPROC>& Previous() {
    static std::map<std::pair<HWND, WNDPROC>, WNDPROC> table;
    return table;
}

} // namespace

BOOL AfxHookWndProc(HWND hWnd, WNDPROC hook) {
    if (!IsWindow(hWnd) || !hook)
        return FALSE;
    auto key = std::make_pair(hWnd, hook);
    // Already in the window's chain: hooking again would make the hook its own predecessor.
    if (Previous().count(key))
        return TRUE;
    auto prev = (WNDPROC)SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)hook);
    Previous()[key] = prev;
    return TRUE;
}

LRESULT AfxCallPreviousWndProc(WNDPROC hook, HWND hWnd, UINT message, WPARAM wParam,
                               LPARAM lParam) {
    auto key = std::make_pair(hWnd, hook);
    auto it = Previous().find(key);
    WNDPROC prev = it == Previous().end() ? &AfxWndProc : it->second;
    if (message == WM_NCDESTROY)
        Previous().erase(key);
    return CallWindowProc(prev, hWnd, message, wParam, lParam);
}
