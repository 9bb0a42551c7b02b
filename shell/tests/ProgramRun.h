// The whole program run offscreen by the tests of the shell and of its modules: folders and
// settings of the test's own, the start as main() does it and the end as the exit command does.
#pragma once

#include "platform/base/Profile.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/MainFrm.h"
#include "shell/ShellModule.h"
#include "shell/SmsApp.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

// Home, settings and runtime folders in a temporary folder; the settings read afresh on the way in
// and out.
class AppFolders {
public:
    test_folders::TempDir dir;
    test_folders::ScopedEnv home{"QUILLMAR_HOME", (dir.path() / "home").string()};
    test_folders::ScopedEnv config{"QUILLMAR_CONFIG", (dir.path() / "config").string()};
    test_folders::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.str()};
    AppFolders() { CProfileStore::ReloadForTesting(); }
    ~AppFolders() { CProfileStore::ReloadForTesting(); }
};

// Starts the application as main() does, given files to open; null when start-up ended it.
inline std::unique_ptr<CSmsApp> StartProgram(std::vector<CString> files = {}) {
    auto app = std::make_unique<CSmsApp>();
    app->SetStartFiles(files);
    if (!app->InitInstance())
        return nullptr;
    for (int i = 0; i < 5; ++i) // what the first show posted
        QCoreApplication::processEvents();
    return app;
}

// Closes as the exit command does and runs the exit; FALSE when the window stayed.
inline BOOL ExitProgram(CSmsApp& app) {
    CMainFrame* frame = app.GetMainFrame();
    HWND h = frame->GetSafeHwnd();
    frame->CloseForExit();
    if (::IsWindow(h))
        return FALSE;
    app.ExitInstance();
    return TRUE;
}

// Ends a tree's label edit as the user moves on to the right pane: with a click low in the middle
// of the pane's window, on whatever it shows there, or with Tab in the edit.
inline void MoveOnFromLabel(QWidget* label, QWidget* pane, bool click) {
    if (!click) {
        QTest::keyClick(label, Qt::Key_Tab);
        return;
    }
    const QPoint at(pane->width() / 2, pane->height() - 10);
    QWidget* under = pane->childAt(at) != nullptr ? pane->childAt(at) : pane;
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(pane, at));
}

// The surroundings of a module's program tests: folders of the test's own, no tray icon, the
// document messages left to the test, the user's answers scripted (fallbackAnswer unless a test
// says otherwise) and the module registered for the program each test starts.
class ModuleProgramTest : public ScriptedUserTest {
protected:
    // The module is the test's own member: only its address is taken here.
    ModuleProgramTest(CShellModule& module, int fallbackAnswer)
        : m_module(module), m_nFallbackAnswer(fallbackAnswer) {}

    AppFolders folders;

    void SetUp() override {
        AfxSetTrayAvailableForTesting(0);
        m_oldDocHook = CDocument::SetMessageHook(nullptr);
        InstallScriptedUser(m_nFallbackAnswer);
        AfxRegisterShellModule(&m_module);
    }
    void TearDown() override {
        AfxUnregisterShellModule(nullptr);
        RemoveScriptedUser();
        CDocument::SetMessageHook(m_oldDocHook);
        AfxSetTrayAvailableForTesting(-1);
    }

private:
    CShellModule& m_module;
    int m_nFallbackAnswer;
    CDocument::MessageHook m_oldDocHook = nullptr;
};
