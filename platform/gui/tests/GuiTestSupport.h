// Shared set-up of the window tests: the Qt application, a private profile and program folder,
// and the folder where windows leave their pictures.
#pragma once

#include "platform/gui/Accel.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Wnd.h"
#include "platform/gui/WndPrivate.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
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

// Guards an event loop that a test runs until the program ends itself (the application's Run):
// when the loop is still running after `ms`, the test program ends with status 4, naming the test
// that waited, rather than hanging until the test runner's limit. It is gone with its scope, so
// it never fires in a later test of the same program.
class LoopDeadline {
public:
    explicit LoopDeadline(int ms) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [ms] {
            const ::testing::TestInfo* test =
                ::testing::UnitTest::GetInstance()->current_test_info();
            std::printf("%s.%s: the event loop was still running after %d ms; ending\n",
                        test ? test->test_suite_name() : "?", test ? test->name() : "?", ms);
            std::fflush(stdout);
            std::_Exit(4);
        });
        m_timer.start(ms);
    }
    LoopDeadline(const LoopDeadline&) = delete;
    LoopDeadline& operator=(const LoopDeadline&) = delete;

private:
    QTimer m_timer;
};

// Answers, in turn, the modal windows that show while it lives: each by the next of its steps.
// It waits for each window itself, however late it shows (a print command first waits seconds
// for a slow print server, running the loop meanwhile), and never arms a one-off timer that could
// fire before the window is up or in a later test. A step takes windows of one class; a window of
// another class is left up for a later look. A step runs from the window's own loop, so a window
// it opens in turn (a button of its dialog) is answered by the next step. A window that is still
// up `boundMs` after it showed, and any window once the steps are used up, is closed as a failure
// of the test, so that nothing hangs.
class ModalScript {
public:
    struct Step {
        std::function<bool(QWidget*)> takes;
        std::function<void(QWidget*)> act;
    };

    explicit ModalScript(std::vector<Step> steps, int boundMs = 60000)
        : m_steps(std::move(steps)), m_bound(boundMs) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(20);
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // A step for a window of class W, handed to `act` (which closes it).
    template <class W> static Step For(std::function<void(W*)> act) {
        return {[](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                [act](QWidget* w) { act(qobject_cast<W*>(w)); }};
    }

    int seen = 0; // the windows handed to a step

private:
    struct Shown {
        QPointer<QWidget> window;
        QElapsedTimer since;
        bool handed;
    };

    void Look() {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible())
            return;
        Shown* known = nullptr;
        for (Shown& s : m_shown)
            if (s.window == w)
                known = &s;
        if (known == nullptr) {
            m_shown.push_back({w, {}, false});
            known = &m_shown.back();
            known->since.start();
        }
        if (!known->handed && seen < (int)m_steps.size() && m_steps[seen].takes(w)) {
            known->handed = true;
            // Run from the event loop rather than from this timer's own call: a timer is not
            // called again while its call runs, and the step may run the loop of a window of
            // its own. Dropped with the timer should the script end first.
            QMetaObject::invokeMethod(
                &m_timer,
                [act = m_steps[seen].act, window = QPointer<QWidget>(w)] {
                    if (window)
                        act(window);
                },
                Qt::QueuedConnection);
            ++seen;
            return;
        }
        if (seen >= (int)m_steps.size() && !known->handed) {
            Close(w, "a window no step was left for");
        } else if (known->since.elapsed() > m_bound) {
            Close(w, known->handed ? "a window its step left up" : "a window no step took");
        }
    }
    static void Close(QWidget* w, const char* what) {
        ADD_FAILURE() << what << ": \"" << w->windowTitle().toStdString() << "\" ("
                      << w->metaObject()->className() << ")";
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

    std::vector<Step> m_steps;
    int m_bound;
    std::list<Shown> m_shown; // a nested look adds to it while a step runs
    QTimer m_timer;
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
