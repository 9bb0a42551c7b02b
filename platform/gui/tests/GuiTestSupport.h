// Shared set-up of the window tests: the Qt application, a private profile and program folder,
// and the folder where windows leave their pictures.
#pragma once

#include "platform/gui/Accel.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Wnd.h"
#include "platform/gui/WndPrivate.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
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

// Sends one mouse event to w at a point of its own, as the window system hands a person's pointer
// to the widget under it. The arguments are those of the event: the button that went down or up,
// the buttons held once it is done, the keys held.
inline void SendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, mods);
    QCoreApplication::sendEvent(w, &e);
}
inline void SendMouse(QWidget* w, QEvent::Type type, CPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    SendMouse(w, type, QPointF(at.x, at.y), button, held, mods);
}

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

// Answers the message boxes of one scope through `hook`, and puts the previous hook back however
// the scope ends. A hook that records into the test's locals must not outlive them: an assertion
// that fails returns from the test at once, and the next box the program shows would call into
// the frame that is gone.
class MessageBoxHookScope {
public:
    explicit MessageBoxHookScope(MessageBoxHook hook)
        : m_previous(AfxSetMessageBoxHook(std::move(hook))) {}
    ~MessageBoxHookScope() { AfxSetMessageBoxHook(std::move(m_previous)); }
    MessageBoxHookScope(const MessageBoxHookScope&) = delete;
    MessageBoxHookScope& operator=(const MessageBoxHookScope&) = delete;

private:
    MessageBoxHook m_previous;
};

// Answers the modal windows a call opens, step by step, as a user would: each step waits for the
// window it acts on to be the active modal one (polled, however long the print server keeps it
// from coming), then acts on it. A message box that no step waits for is written down and answered
// with its first answer. A step still waiting after a minute and a half (a print server that
// answers slowly makes Qt wait for it at every list of printers) fails, and whatever is still open
// is closed, so that the call returns rather than hangs. A step acts from the event loop, not from
// the poll: what it opens runs a loop of its own, in which the poll goes on. A step counts as done
// once it acted on its window; one whose window is gone before its turn came waits again, and one
// still waiting for its turn when the call returns (the window closed itself in the same pass) is
// dropped with the run.
class CModalScript {
public:
    struct Step {
        std::string what;
        std::function<bool(QWidget*)> ready;
        std::function<void(QWidget*)> act;
    };
    std::vector<std::string> unexpected; // the texts of boxes no step waited for
    std::string stuck;                   // the step still waiting when time ran out

    explicit CModalScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}

    // A step for a window of class W, handed to `act` (which answers it).
    template <class W> static Step For(std::string what, std::function<void(W*)> act) {
        return {std::move(what), [](QWidget* w) { return qobject_cast<W*>(w) != nullptr; },
                [act](QWidget* w) { act(qobject_cast<W*>(w)); }};
    }
    // Whether every step has acted on its window.
    bool Done() const { return m_done == m_steps.size(); }

    template <class Call> auto Run(Call call) {
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        // The owner of the acts waiting for their turn: they go with it when the run ends.
        QObject turns;
        m_acting = false;
        const auto later = [this, &turns](std::function<void()> act) {
            m_acting = true;
            QMetaObject::invokeMethod(
                &turns,
                [this, act] {
                    m_acting = false;
                    act();
                },
                Qt::QueuedConnection);
        };
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (clock.elapsed() > 90000) {
                if (stuck.empty())
                    stuck = m_next < m_steps.size() ? m_steps[m_next].what : "(all done)";
                if (auto* dlg = qobject_cast<QDialog*>(modal))
                    dlg->reject();
                return;
            }
            if (modal == nullptr || m_acting)
                return;
            if (m_next < m_steps.size() && m_steps[m_next].ready(modal)) {
                const size_t step = m_next++;
                clock.restart();
                QPointer<QWidget> on(modal);
                later([this, step, on] {
                    if (!on) {
                        m_next = step;
                        return;
                    }
                    ++m_done;
                    m_steps[step].act(on);
                });
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                unexpected.push_back(box->text().toStdString());
                QPointer<QMessageBox> on(box);
                later([on] {
                    if (!on)
                        return;
                    QAbstractButton* yes = on->button(QMessageBox::Yes);
                    (yes != nullptr ? yes : on->buttons().first())->click();
                });
            }
        });
        poll.start(20);
        return call();
    }

private:
    std::vector<Step> m_steps;
    size_t m_next = 0; // the step that waits for its window
    size_t m_done = 0; // the steps that acted
    bool m_acting = false; // a step's act waits for its turn in the event loop
};

// A window test with a stand-in user: each message box is recorded in `shown` and answered from
// `answers` in turn (with the fallback once they run out); each modal dialog goes to `onDialog`,
// or is cancelled when there is none.
class ScriptedUserTest : public GuiTest {
protected:
    std::vector<MessageBoxCall> shown;
    std::vector<int> answers;
    std::function<void(CDialog&)> onDialog;
    // Called with each box as it comes up, before it is answered: what the windows show then.
    std::function<void(const MessageBoxCall&)> whileShown;

    void InstallScriptedUser(int fallback) {
        m_fallback = fallback;
        m_installed = true;
        AfxSetMessageBoxHook([this, fallback](const MessageBoxCall& c) {
            shown.push_back(c);
            if (whileShown)
                whileShown(c);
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
        whileShown = nullptr;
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
