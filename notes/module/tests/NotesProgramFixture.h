// The running program with the notes module registered, the user's answers scripted (No unless a
// test says otherwise), no tray icon and the document messages left to the test; and a notebook
// written into the test's own folder: group 工作 holding page 周报 (the body given) and page 计划.
#pragma once

#include "notes/NoteContent.h"
#include "notes/NoteGroup.h"
#include "notes/WordPadDoc.h"
#include "notes/module/NotesModule.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>

class NotesProgramFixture : public ScriptedUserTest {
protected:
    AppFolders folders;
    CDocument::MessageHook oldDocHook = nullptr;
    CNotesModule module;

    void SetUp() override {
        AfxSetTrayAvailableForTesting(0);
        oldDocHook = CDocument::SetMessageHook(nullptr);
        InstallScriptedUser(IDNO);
        AfxRegisterShellModule(&module);
    }
    void TearDown() override {
        AfxUnregisterShellModule(nullptr);
        RemoveScriptedUser();
        CDocument::SetMessageHook(oldDocHook);
        AfxSetTrayAvailableForTesting(-1);
    }
    std::string OsPathOf(const char* name) const { return folders.dir.str() + "/" + name; }
    CString PathOf(const char* name) const { return OsPathOf(name).c_str(); }

    CString WriteNotebook(const char* file, const CString& body = "{\\rtf1 旧内容}",
                          const CString& planBody = CString()) {
        CWordPadDoc doc;
        doc.OnNewDocument();
        doc.GetRootGroup().SetName("我的记事本");
        auto* work = new CNoteGroup("工作");
        auto* page = new CNoteContent("周报");
        page->SetBodyText(body);
        work->AddContent(page, FALSE);
        auto* plan = new CNoteContent("计划");
        if (!planBody.IsEmpty())
            plan->SetBodyText(planBody);
        work->AddContent(plan, FALSE);
        doc.GetRootGroup().AddSubgroup(work, FALSE);
        CString path = PathOf(file);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
};
