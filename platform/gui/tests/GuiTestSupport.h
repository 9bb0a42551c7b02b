// Shared set-up of the window tests: the Qt application, a private profile and program folder,
// and the folder where windows leave their pictures.
#pragma once

#include "platform/gui/Accel.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Wnd.h"
#include "platform/gui/WndPrivate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir home;
        qputenv("QUILLMAR_HOME", home.path().toUtf8());
        qputenv("QUILLMAR_CONFIG", home.path().toUtf8());
        AfxEnsureGuiApp();
    }
    // Runs the event loop until pred holds or the time is up.
    template <class Pred> static bool WaitFor(Pred pred, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // A window's rectangle in its parent's (or another window's) client coordinates.
    static CRect RectIn(CWnd* w, CWnd* parent) {
        CRect r;
        w->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }
    static std::string ScreenPath(const char* name) {
        return std::string(QUILLMAR_SCREENS_DIR) + "/" + name + ".png";
    }
};

// A window test with a stand-in user: each message box is recorded in `shown` and answered from
// `answers` in turn (with the fallback once they run out); each modal dialog goes to `onDialog`,
// or is cancelled when there is none.
class ScriptedUserTest : public GuiTest {
protected:
    std::vector<MessageBoxCall> shown;
    std::vector<int> answers;
    std::function<void(CDialog&)> onDialog;

    void InstallScriptedUser(int fallback) {
        m_fallback = fallback;
        m_installed = true;
        AfxSetMessageBoxHook([this, fallback](const MessageBoxCall& c) {
            shown.push_back(c);
            if (answers.empty())
                return fallback;
            int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        AfxSetModalDialogHook([this](CDialog& d) {
            if (onDialog)
                onDialog(d);
            else
                d.EndDialog(IDCANCEL);
        });
    }
    // Whatever the windows ask from now on gets the fallback answer or a cancel.
    void ForgetScript() {
        answers.clear();
        onDialog = nullptr;
    }
    void RemoveScriptedUser() {
        ForgetScript();
        AfxSetMessageBoxHook(nullptr);
        AfxSetModalDialogHook(nullptr);
        m_installed = false;
    }
    // Its hooks refer to this fixture: once the test is over, a box or a dialog (of the next
    // test, or of the program ending) gets the same fallback answer or cancel from hooks that
    // refer to nothing that is gone.
    ~ScriptedUserTest() override {
        if (!m_installed)
            return;
        AfxSetMessageBoxHook([fallback = m_fallback](const MessageBoxCall&) { return fallback; });
        AfxSetModalDialogHook([](CDialog& d) { d.EndDialog(IDCANCEL); });
    }

private:
    int m_fallback = IDCANCEL;
    bool m_installed = false;
};

// Offers every key to its accelerator table and records the commands it gives.
class CAcceleratedWnd : public CWnd {
public:
    HACCEL m_hAccel = nullptr;
    std::vector<UINT> commands;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
            return TranslateAccelerator(m_hWnd, m_hAccel, pMsg);
        return FALSE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (lParam == 0) // a command, not a control's notification
            commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};
