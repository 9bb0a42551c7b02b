// The running program with the notes module registered, the user's answers scripted (No unless a
// test says otherwise), no tray icon and the document messages left to the test; and a notebook
// written into the test's own folder: group 工作 holding page 周报 (the body given) and page 计划.
#pragma once

#include "notes/NoteContent.h"
#include "notes/NoteGroup.h"
#include "notes/WordPadDoc.h"
#include "notes/module/NotesModule.h"
#include "notes/ui/DlgExportRtftxt.h"
#include "notes/ui/NoteTreeView.h"
#include "notes/ui/WordPadView.h"
#include "platform/gui/tests/CmdUIProbe.h"
#include "shell/tests/ProgramRun.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class NotesProgramFixture : public ModuleProgramTest {
protected:
    NotesProgramFixture() : ModuleProgramTest(module, IDNO) {}

    CNotesModule module;
    CString planBody; // the body of page 计划 in the notebooks written
    std::string OsPathOf(const char* name) const { return folders.dir.str() + "/" + name; }
    CString PathOf(const char* name) const { return OsPathOf(name).c_str(); }
    // The export or import dialog gets the file name, the format and the range, then OK; a
    // dialog that stays open after OK is cancelled.
    void AnswerFileDialog(const CString& path, int nFormat, int nRange = 1) {
        onDialog = [path, nFormat, nRange](CDialog& d) {
            auto* dlg = dynamic_cast<CDlgExportRtftxt*>(&d);
            if (dlg == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            dlg->m_strFileName = path;
            dlg->m_nFormat = nFormat;
            dlg->m_nRange = nRange;
            dlg->UpdateData(FALSE);
            d.SendMessage(WM_COMMAND, IDOK);
            // A dialog that refused the OK stays open: it is cancelled once the OK is handled.
            HWND h = d.m_hWnd;
            QTimer::singleShot(0, [h] {
                if (auto* open = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h)))
                    open->EndDialog(IDCANCEL);
            });
        };
    }

    CString WriteNotebook(const char* file, const CString& body = "{\\rtf1 旧内容}") {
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
    // Whether the frame's menus would offer the command now.
    static BOOL Enabled(CCmdTarget* target, UINT id) { return MenuStateOf(target, id).enabled; }
    static CNoteContent* Page(CWordPadDoc* doc, const char* name) {
        return dynamic_cast<CNoteContent*>(
            doc->GetRootGroup().FindByName(name, FALSE, TRUE, TRUE));
    }
    // Selects the item in the tree as a click would.
    static BOOL SelectItem(CNoteTreeView* tree, HTREEITEM h) {
        if (h == nullptr)
            return FALSE;
        tree->GetTreeCtrl().EnsureVisible(h);
        tree->GetTreeCtrl().SelectItem(h);
        Pump();
        return tree->GetTreeCtrl().GetSelectedItem() == h;
    }
    static BOOL SelectRecord(CNoteTreeView* tree, CGroupItem* record) {
        return SelectItem(tree, (HTREEITEM)record->GetTreeItem());
    }
    // The program with the notebook open, its group 工作 shown and (with select) its page 周报 in
    // the editor.
    struct Open {
        std::unique_ptr<CSmsApp> app;
        CNoteTreeView* tree = nullptr;
        CWordPadDoc* doc = nullptr;
        CNoteContent* page = nullptr;
        CWordPadView* editor = nullptr;
    };
    Open OpenPage(const CString& body = "{\\rtf1 旧内容}", bool select = true) {
        Open o;
        o.app = StartProgram({WriteNotebook("book.ntp", body)});
        if (!o.app)
            return o;
        o.tree = module.GetTree();
        if (o.tree == nullptr || o.tree->GetFileCount() != 1)
            return o;
        o.doc = dynamic_cast<CWordPadDoc*>(o.tree->GetFileAt(0)->pDoc);
        o.page = Page(o.doc, "周报");
        o.tree->GetTreeCtrl().Expand(o.tree->GetFileAt(0)->hItem, TVE_EXPAND);
        o.tree->GetTreeCtrl().Expand((HTREEITEM)o.page->GetParent()->GetTreeItem(), TVE_EXPAND);
        if (select && SelectRecord(o.tree, o.page))
            o.editor = o.tree->GetEditor();
        return o;
    }
};
