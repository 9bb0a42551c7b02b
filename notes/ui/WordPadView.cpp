/*
 * The page editor of the notes' right pane: a rich-edit view that shows one note page's RTF body,
 * notices when it is edited and writes the text back into the page when asked. ShowPage streams
 * the body in from an in-memory buffer, with a progress window for long texts. A page whose
 * reading was stopped, or whose RTF holds objects, is marked as keeping objects and made
 * read-only, which keeps StoreEdits and HasUnsavedEdits away from it. ReportEdit tells the parent
 * frame once per edit that the view is busy, and the commands format the text, toggle links, wrap
 * and read-only, import and export files, and mark margins in print preview.
 */
#include "notes/ui/WordPadView.h"

#include "core/QuillmarBaseDoc.h"
#include "links/ui/TaskProgress.h"
#include "notes/NoteContent.h"
#include "notes/WordPadDoc.h"
#include "notes/ui/DlgExportRtftxt.h"
#include "notes/ui/DlgParaFormat.h"
#include "platform/base/OsPath.h"
#include "platform/base/File.h"
#include "platform/base/Gbk.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Print.h"
#include "platform/gui/Icon.h"
#include "platform/gui/RtfFormat.h"
#include "platform/gui/ShellServices.h"
#include "ui/ClipboardText.h"
#include "ui/GroupTreeView.h"
#include "ui/KovRichEditCtrl.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

IMPLEMENT_DYNCREATE(CWordPadView, CRichEditView)

BEGIN_MESSAGE_MAP(CWordPadView, CRichEditView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_AUTO_URL, &CWordPadView::OnAutoUrl)
ON_COMMAND(ID_READ_ONLY, &CWordPadView::OnReadOnly)
ON_COMMAND(ID_WORD_WRAP, &CWordPadView::OnWordWrap)
ON_COMMAND(ID_COPY_PLAIN, &CWordPadView::OnCopyPlain)
ON_COMMAND(ID_EXPORT, &CWordPadView::OnExport)
ON_COMMAND(ID_IMPORT, &CWordPadView::OnImport)
ON_COMMAND(ID_CHAR_COLOR, &CWordPadView::OnCharColor)
ON_COMMAND(ID_AUTO_COLOR, &CWordPadView::OnAutoColor)
ON_COMMAND(ID_HIGHLIGHT, &CWordPadView::OnHighlight)
ON_COMMAND(ID_NO_HIGHLIGHT, &CWordPadView::OnNoHighlight)
ON_COMMAND(ID_STRIKEOUT, &CWordPadView::OnStrikeout)
ON_COMMAND(ID_SUBSCRIPT, &CWordPadView::OnSubscript)
ON_COMMAND(ID_SUPERSCRIPT, &CWordPadView::OnSuperscript)
ON_COMMAND(ID_CHAR_BOLD, &CWordPadView::OnCharBold)
ON_COMMAND(ID_CHAR_ITALIC, &CWordPadView::OnCharItalic)
ON_COMMAND(ID_CHAR_UNDERLINE, &CWordPadView::OnCharUnderline)
ON_UPDATE_COMMAND_UI(ID_CHAR_BOLD, &CWordPadView::OnUpdateCharBold)
ON_UPDATE_COMMAND_UI(ID_CHAR_ITALIC, &CWordPadView::OnUpdateCharItalic)
ON_UPDATE_COMMAND_UI(ID_CHAR_UNDERLINE, &CWordPadView::OnUpdateCharUnderline)
ON_UPDATE_COMMAND_UI(ID_AUTO_URL, &CWordPadView::OnUpdateAutoUrl)
ON_UPDATE_COMMAND_UI(ID_READ_ONLY, &CWordPadView::OnUpdateReadOnly)
ON_UPDATE_COMMAND_UI(ID_WORD_WRAP, &CWordPadView::OnUpdateWordWrap)
ON_UPDATE_COMMAND_UI(ID_STRIKEOUT, &CWordPadView::OnUpdateStrikeout)
ON_UPDATE_COMMAND_UI(ID_SUBSCRIPT, &CWordPadView::OnUpdateSubscript)
ON_UPDATE_COMMAND_UI(ID_SUPERSCRIPT, &CWordPadView::OnUpdateSuperscript)
ON_COMMAND(ID_FORMAT_FONT, &CWordPadView::OnFormatFont)
ON_COMMAND(ID_BULLET, &CWordPadView::OnBullet)
ON_UPDATE_COMMAND_UI(ID_BULLET, &CWordPadView::OnUpdateBullet)
ON_COMMAND(ID_FORMAT_PARA, &CWordPadView::OnFormatPara)
ON_UPDATE_COMMAND_UI(ID_OBJECT_PROPERTIES, &CWordPadView::OnUpdateNoObject)
ON_UPDATE_COMMAND_UI(ID_OBJECT_VERBS, &CWordPadView::OnUpdateNoObject)
ON_UPDATE_COMMAND_UI(ID_EXPORT, &CWordPadView::OnUpdateNeedPage)
ON_UPDATE_COMMAND_UI(ID_IMPORT, &CWordPadView::OnUpdateNeedPage)
// A page shown prints; with none (or one left unread) there is nothing but an empty sheet.
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &CWordPadView::OnUpdateNeedPage)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_DIRECT, &CWordPadView::OnUpdateNeedPage)
ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, &CWordPadView::OnUpdateNeedPage)
END_MESSAGE_MAP()

namespace {

// The state shared with the stream callbacks through the cookie: the whole text, plus the read
// position, which only reading uses.
struct StreamBuffer {
    std::string bytes;
    size_t pos = 0;
};

// Hands out at most cb bytes from pos on. For example, a 10-byte text read in chunks of 4 gives 4,
// 4, 2 and then 0, and the 0 ends the stream. Returning 0 reports no error.
DWORD ReadFromBuffer(DWORD_PTR cookie, LPBYTE pb, LONG cb, LONG* pcb) {
    auto* b = reinterpret_cast<StreamBuffer*>(cookie);
    size_t n = std::min((size_t)cb, b->bytes.size() - b->pos);
    std::memcpy(pb, b->bytes.data() + b->pos, n);
    b->pos += n;
    *pcb = (LONG)n;
    return 0;
}

// Each chunk the control writes is appended whole and reported as fully written.
DWORD WriteToBuffer(DWORD_PTR cookie, LPBYTE pb, LONG cb, LONG* pcb) {
    auto* b = reinterpret_cast<StreamBuffer*>(cookie);
    b->bytes.append(reinterpret_cast<const char*>(pb), (size_t)cb);
    *pcb = cb;
    return 0;
}

// What an import left out, for the user; empty when nothing was.
CString LeftOutNotice(const RtfObjectCount& count, long nCharacters) {
    CString parts;
    // Parts after the first are joined with "和 ". For example, 2 pictures and 3 characters give "2
    // 张图片和 3 个 GBK 编码中没有的字符".
    auto add = [&parts](const CString& part) {
        parts += parts.IsEmpty() ? part : "和 " + part;
    };
    CString part;
    if (count.pictures > 0) {
        part.Format("%d 张图片", count.pictures);
        add(part);
    }
    if (count.objects > 0) {
        part.Format("%d 个嵌入的对象", count.objects);
        add(part);
    }
    if (nCharacters > 0) {
        part.Format("%ld 个 GBK 编码中没有的字符", nCharacters);
        add(part);
    }
    if (parts.IsEmpty())
        return CString();
    // The reason for pictures or objects comes first, and the GBK reason is added after it with
    // "；" between when both apply.
    CString why;
    if (count.pictures > 0 || count.objects > 0)
        why = "记事页只保存文字和文字的格式，图片和对象在这里无法保存";
    if (nCharacters > 0)
        why += CString(why.IsEmpty() ? "" : "；") + "记事页的文字以 GBK 编码保存";
    return "文件已导入，但其中的 " + parts + "没有导入：" + why + "。";
}

// Loads a string resource; the string stays empty when the id has none.
CString LoadText(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s;
}

// Shows the reading of a long page or file in the program's progress window; its 取消 (or
// Escape) stops the reading. A page of fewer paragraphs is read before a window could be seen.
// The paragraphs are counted only once the text is parsed, which for a text of many megabytes
// takes seconds: such a text shows the window, and the wait cursor until the parse is over,
// before the reading starts.
class CReadProgress : public CIRichEditReadProgress {
public:
    // kShowFrom is handed to the task window as the count from which it may show. kShowFromBytes
    // is the text size (2 MiB) from which the window shows at construction and the wait cursor is
    // held.
    static constexpr ULONGLONG kShowFrom = 50000;
    static constexpr ULONGLONG kShowFromBytes = 2 * 1024 * 1024;

    CReadProgress(CWnd* pParent, LPCTSTR lpszTitle, LPCTSTR lpszSubject, ULONGLONG nBytes)
        : m_task(pParent, lpszTitle, "正在读取:", lpszSubject, kShowFrom) {
        if (nBytes >= kShowFromBytes) {
            m_parsing.emplace();
            m_task.ShowNow();
        }
    }
    BOOL OnReadProgress(ULONGLONG nDone, ULONGLONG nTotal) override {
        // Told while the text is parsed, before its paragraphs are counted: a window already
        // up is served and stays at its start, with the wait cursor.
        if (nTotal == 0)
            return m_task.Step(0, 1);
        // The first step with a real total ends the parse wait: resetting the optional destroys
        // the wait cursor, and resetting an empty one does nothing.
        const BOOL bGoOn = m_task.Step(nDone, nTotal);
        m_parsing.reset();
        return bGoOn;
    }

private:
    CTaskProgress m_task;
    // Engaged only for texts of kShowFromBytes or more, from construction until the first counted
    // step.
    std::optional<CWaitCursor> m_parsing;
};

} // namespace

CWordPadView::CWordPadView() = default;

int CWordPadView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CRichEditView::OnCreate(lpcs) == -1)
        return -1;
    // Turns on automatic word selection and clears IMF_AUTOFONT from the language options, so the
    // fonts stay as the formats set them. Link detection and EN_LINK events are switched on only
    // when auto-links are on.
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SetOptions(ECOOP_OR, ECO_AUTOWORDSELECTION);
    ctrl.SendMessage(EM_SETLANGOPTIONS, 0,
                     ctrl.SendMessage(EM_GETLANGOPTIONS) & ~(LPARAM)IMF_AUTOFONT);
    if (m_bAutoLink) {
        ctrl.SendMessage(EM_AUTOURLDETECT, TRUE);
        ctrl.SetEventMask(ctrl.GetEventMask() | ENM_LINK);
    }
    // Starting the saved wrap at the current one lets the first wrap-off and wrap-on return to it.
    m_nSavedWrap = m_nWordWrap;
    // Two default formats are built once: one with a face from a string resource and one with the
    // fixed face. Only m_cfDefault is applied here and to each page shown.
    m_cfDefault = PrepareDefaultFormat(LoadText(kDefaultFaceId));
    m_cfFixed = PrepareDefaultFormat(kFixedFace);
    ApplyInitialState(m_cfDefault);
    return 0;
}

void CWordPadView::OnInitialUpdate() {
    CRichEditView::OnInitialUpdate();
    ShowPage(nullptr, nullptr);
}

CHARFORMAT2 CWordPadView::PrepareDefaultFormat(const CString& face) {
    // Zero-initialised, so every masked effect except automatic colour is off and the face array
    // keeps a terminating zero. yHeight 200 twips is 10 points.
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE |
                CFM_COLOR | CFM_OFFSET | CFM_FACE;
    cf.dwEffects = CFE_AUTOCOLOR;
    cf.yHeight = 200;
    // The face is cut by GbkFitLength to at most LF_FACESIZE - 1 bytes.
    std::memcpy(cf.szFaceName, face.GetString(),
                GbkFitLength(face.GetString(), (size_t)face.GetLength(), LF_FACESIZE - 1));
    return cf;
}

void CWordPadView::ApplyInitialState(const CHARFORMAT2& cf) {
    // Only the default changes: a loaded page's text keeps the formats it was stored with, and
    // its paragraphs their own settings. An empty text's paragraph has the control's plain
    // paragraph format already.
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    // A local copy, since SetDefaultCharFormat takes a non-const format.
    CHARFORMAT2 def = cf;
    ctrl.SetDefaultCharFormat(def);
    // Clearing undo and the modify flag makes the text just read count neither as an edit nor as
    // something to undo.
    ctrl.EmptyUndoBuffer();
    ctrl.SetModify(FALSE);
}

void CWordPadView::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Text keeps a margin from the window's left and top edges.
    CRect rc(15, 5, std::max(15, cx), std::max(5, cy));
    GetRichEditCtrl().SetRect(rc);
}

void CWordPadView::ShowPage(CNoteContent* pPage, CQuillmarBaseDoc* pNotebook) {
    // The notebook is kept only together with a page. Before the window exists only these pointers
    // are set and nothing is read.
    m_pPage = pPage;
    m_pNotebook = pPage != nullptr ? pNotebook : nullptr;
    m_bKeepsObjects = FALSE;
    if (m_hWnd == nullptr)
        return;
    m_bUnread = FALSE;
    // While m_bLoading is set, the changes made by reading in are not reported as an edit, and
    // HasUnsavedEdits and StoreEdits ignore the page.
    m_bLoading = TRUE;
    CString body = pPage != nullptr ? pPage->GetBodyText() : CString();
    // An empty body is read in as an empty RTF document, and the page's name is the progress
    // window's subject.
    if (!ReadStreamText(SF_RTF, body.IsEmpty() ? CString("{\\rtf1 }") : body, "读取页面",
                        pPage != nullptr ? (LPCTSTR)pPage->GetName() : "")) {
        // The reading was stopped: the page shows nothing of itself, and nothing of it is
        // ever stored back from here.
        SetStreamText(SF_RTF, "{\\rtf1 }");
        m_bUnread = TRUE;
    }
    // Applied after the text is read, so the read text starts with no undo history and as
    // unmodified.
    ApplyInitialState(m_cfDefault);
    m_bLoading = FALSE;
    // Clearing this makes the first change to the newly shown page be reported as a new edit.
    m_bModifiedReported = FALSE;
    if (m_bUnread) {
        m_bKeepsObjects = TRUE;
        SetReadOnlyMode(TRUE);
        AfxMessageBox("页面“" + pPage->GetName() +
                          "”没有读完，读取已取消。页面的内容没有改动；再次选中它可以重新读取。",
                      MB_ICONINFORMATION);
    } else if (pPage != nullptr && RtfHoldsObjects(body)) {
        // Storing the page again would drop what the editor could not read.
        m_bKeepsObjects = TRUE;
        SetReadOnlyMode(TRUE);
        AfxMessageBox(LoadText(4907), MB_ICONINFORMATION);
    } else {
        // Without a page the text is read-only; a page follows the user's read-only toggle.
        SetReadOnlyMode(pPage == nullptr ? TRUE : m_bReadOnly && pPage != nullptr);
    }
}

void CWordPadView::OnTextNotFound(LPCTSTR) {
    MessageBeep(MB_ICONHAND);
    AfxMessageBox(LoadText(120), MB_ICONINFORMATION);
}

// FALSE when no page is shown, the page keeps objects, a page is being read or the window does not
// exist yet; otherwise the control's modify flag decides.
BOOL CWordPadView::HasUnsavedEdits() const {
    return m_pPage != nullptr && !m_bKeepsObjects && !m_bLoading && m_hWnd != nullptr &&
           GetRichEditCtrl().GetModify();
}

// Writes the whole text as RTF into the page's body, then clears the modify flag and the reported
// mark so the next change starts a new edit. FALSE means nothing was stored.
BOOL CWordPadView::StoreEdits() {
    if (m_pPage == nullptr || m_bKeepsObjects || m_bLoading)
        return FALSE;
    m_pPage->SetBodyText(GetStreamText(SF_RTF));
    GetRichEditCtrl().SetModify(FALSE);
    m_bModifiedReported = FALSE;
    return TRUE;
}

// Re-reads the page in the editor, which drops its unconfirmed edits. Unless the page turns out to
// keep objects, the read-only state from before is set again afterwards.
void CWordPadView::ReloadPage() {
    BOOL bReadOnly = m_bReadOnly;
    ShowPage(m_pPage, m_pNotebook);
    if (!m_bKeepsObjects)
        SetReadOnlyMode(bReadOnly);
}

CString CWordPadView::GetStreamText(int nFormat) const {
    // Output collects in memory, and the CString is built with the exact byte count.
    StreamBuffer buffer;
    EDITSTREAM es{(DWORD_PTR)&buffer, 0, &WriteToBuffer};
    GetRichEditCtrl().StreamOut(nFormat, es);
    return CString(buffer.bytes.data(), (int)buffer.bytes.size());
}

void CWordPadView::SetStreamText(int nFormat, const CString& text) {
    StreamTextIn(nFormat, text, nullptr);
}

BOOL CWordPadView::ReadStreamText(int nFormat, const CString& text, LPCTSTR lpszTitle,
                                  LPCTSTR lpszSubject) {
    // The progress window is sized by the text's byte length, so a text of 2 MiB or more shows it
    // at once. Only a stop by the user yields FALSE.
    CReadProgress progress(this, lpszTitle, lpszSubject, (ULONGLONG)text.GetLength());
    return StreamTextIn(nFormat, text, &progress) != kRichEditReadStopped;
}

DWORD CWordPadView::StreamTextIn(int nFormat, const CString& text,
                                 CIRichEditReadProgress* pProgress) {
    StreamBuffer buffer;
    buffer.bytes.assign(text.GetString(), (size_t)text.GetLength());
    EDITSTREAM es{(DWORD_PTR)&buffer, 0, &ReadFromBuffer};
    if (pProgress != nullptr)
        GetRichEditCtrl().StreamIn(nFormat, es, pProgress);
    else
        GetRichEditCtrl().StreamIn(nFormat, es);
    // The control's stream error; ReadStreamText compares it with kRichEditReadStopped.
    return es.dwError;
}

BOOL CWordPadView::ExportToFile(LPCTSTR lpszPath, int nFormat) {
    return StreamOutToFile(GetRichEditCtrl(), lpszPath, static_cast<UINT>(nFormat));
}

BOOL CWordPadView::ImportFromFile(LPCTSTR lpszPath, int nFormat, CString* pstrError,
                                  CString* pstrLeftOut) {
    // On success the caller gets TRUE, and the left-out notice when it asked for one. On failure
    // it gets FALSE with the reason in pstrError, which is empty when the user stopped the
    // reading.
    if (pstrLeftOut != nullptr)
        pstrLeftOut->Empty();
    const CString shown = DisplayPathFromProgramPath(lpszPath);
    const CString unreadable = "导入失败：无法读取文件 " + shown + "。";
    auto fail = [pstrError](const CString& reason) {
        if (pstrError != nullptr)
            *pstrError = reason;
        return FALSE;
    };
    CFile file;
    // shareDenyWrite keeps other programs from writing to the file while it is read.
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return fail(unreadable);
    std::string bytes;
    try {
        const ULONGLONG n = file.GetLength();
        // Files over 64 MiB are refused with the same message as an unreadable one.
        if (n > 64ull * 1024 * 1024)
            return fail(unreadable);
        bytes.resize((size_t)n);
        // Trims the buffer to the bytes actually read, in case Read returns fewer than the length.
        bytes.resize(file.Read(bytes.data(), (UINT)n));
    } catch (CException* e) {
        // A CFile exception is deleted and reported as an unreadable file.
        e->Delete();
        return fail(unreadable);
    }
    // Anything else taken as RTF would replace the page with its bytes as text.
    if ((nFormat & SF_RTF) && !RtfHasHeader(bytes.data(), bytes.size()))
        return fail("导入失败：文件 " + shown + " 不是 RTF 格式的文件，页面没有改动。");
    if (!ReadStreamText(nFormat, CString(bytes.data(), (int)bytes.size()), "导入文件", lpszPath))
        return fail(CString()); // stopped by the user: the page is as it was
    // Sets the modify flag, so the imported text counts as an edit to confirm or discard; it is
    // not stored in the page here.
    GetRichEditCtrl().SetModify(TRUE);
    // Objects are counted in the file's own bytes, and the characters the control left out come
    // from the control.
    if (pstrLeftOut != nullptr && (nFormat & SF_RTF))
        *pstrLeftOut = LeftOutNotice(CountRtfObjects(CString(bytes.data(), (int)bytes.size())),
                                     GetRichEditCtrl().GetLeftOutCount());
    return TRUE;
}

void CWordPadView::OnUpdate(CView*, LPARAM, CObject* pHint) {
    // Showing the same page again is skipped, so its unconfirmed edits survive. A hint that is not
    // a page (null included) clears the editor. The notebook comes from GetDocument, or from
    // m_pDocument when that is null.
    auto* pPage = dynamic_cast<CNoteContent*>(pHint);
    if (pPage == m_pPage && pPage != nullptr)
        return;
    ShowPage(pPage, dynamic_cast<CQuillmarBaseDoc*>(GetDocument() != nullptr
                                                        ? (CDocument*)GetDocument()
                                                        : m_pDocument));
}

BOOL CWordPadView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        ReportEdit();
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm != nullptr && nm->code == EN_LINK) {
            auto* link = reinterpret_cast<ENLINK*>(lParam);
            // Only a left-button press on a link opens it; setting *pResult to 1 tells the control
            // the click was handled.
            if (link->msg == WM_LBUTTONDOWN) {
                CString url;
                GetRichEditCtrl().GetTextRange(link->chrg.cpMin, link->chrg.cpMax, url);
                // An address written without its scheme ("www.…") is a web page's.
                const CString target =
                    url.Left(4).CompareNoCase("www.") == 0 ? "http://" + url : url;
                const INT_PTR result =
                    ShellExecute(m_hWnd, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
                // ShellExecute results of 32 or less are failures, and a missing association gets
                // its own message.
                if (result <= 32) {
                    CString message;
                    if (result == SE_ERR_NOASSOC)
                        message.Format("本机没有可以打开此类链接的程序，无法打开 %s。",
                                       url.GetString());
                    else
                        message.Format("无法打开链接 %s。", url.GetString());
                    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
                }
                if (pResult != nullptr)
                    *pResult = 1;
                return TRUE;
            }
        }
    }
    return CRichEditView::OnChildNotify(message, wParam, lParam, pResult);
}

void CWordPadView::ReportEdit() {
    // An edit begins with the first modification after the page was shown or its edit ended;
    // the text read in while a page is shown is none.
    if (m_bLoading || m_bModifiedReported || m_pPage == nullptr || !GetRichEditCtrl().GetModify())
        return;
    // The busy notice carries 100. The edit counts as reported only when the frame answers
    // nonzero, so an unanswered notice is sent again on the next change.
    CFrameWnd* pFrame = GetParentFrame();
    m_bModifiedReported = pFrame != nullptr && pFrame->SendMessage(WM_VIEW_BUSY, 100) != 0;
}

void CWordPadView::OnUpdateCharBold(CCmdUI* pCmdUI) {
    CRichEditView::OnUpdateCharBold(pCmdUI);
    // Runs at each state update of the bold command as well as on EN_CHANGE, so an edit is
    // reported by whichever comes first.
    ReportEdit();
}

void CWordPadView::OnContextMenu(CWnd*, CPoint point) {
    CMenu menu;
    if (!menu.LoadMenu(kContextMenuId))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == nullptr)
        return;
    // A keyboard-invoked menu comes with (-1, -1); it is placed at the character at the
    // selection's end, converted to screen coordinates.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the caret.
        long start = 0, end = 0;
        GetRichEditCtrl().GetSel(start, end);
        point = GetRichEditCtrl().GetCharPos(end);
        ClientToScreen(&point);
    }
    // The parent frame owns the menu when there is one, so its commands are routed from there.
    CWnd* pOwner = GetParentFrame() != nullptr ? (CWnd*)GetParentFrame() : (CWnd*)this;
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, pOwner);
}

void CWordPadView::SetReadOnlyMode(BOOL bReadOnly) {
    if (m_hWnd == nullptr)
        return;
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SetReadOnly(bReadOnly);
    // Read-only text sits on the button face, editable text on the window colour.
    ctrl.SetBackgroundColor(bReadOnly ? FALSE : TRUE, ::GetSysColor(COLOR_BTNFACE));
}

void CWordPadView::OnAutoUrl() {
    m_bAutoLink = !m_bAutoLink;
    CRichEditCtrl& ctrl = GetRichEditCtrl();
    ctrl.SendMessage(EM_AUTOURLDETECT, m_bAutoLink);
    // ENM_LINK follows the toggle, so EN_LINK notifications arrive only while links are detected.
    ctrl.SetEventMask(m_bAutoLink ? ctrl.GetEventMask() | ENM_LINK
                                  : ctrl.GetEventMask() & ~(DWORD)ENM_LINK);
}

void CWordPadView::OnUpdateAutoUrl(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bAutoLink ? 1 : 0);
}

void CWordPadView::OnReadOnly() {
    // A page that keeps objects stays read-only. Without a page the text stays read-only whatever
    // the flag says.
    if (m_bKeepsObjects)
        return;
    m_bReadOnly = !m_bReadOnly;
    SetReadOnlyMode(m_bReadOnly || m_pPage == nullptr);
}

void CWordPadView::OnUpdateReadOnly(CCmdUI* pCmdUI) {
    // Shown checked while the page keeps objects, though it cannot then be toggled.
    pCmdUI->Enable(m_pPage != nullptr && !m_bKeepsObjects);
    pCmdUI->SetCheck(m_bReadOnly || m_bKeepsObjects ? 1 : 0);
}

void CWordPadView::OnWordWrap() {
    CWaitCursor wait;
    // Turning wrap on restores the mode in use before it was turned off, or WrapToWindow if that
    // was none. Turning it off remembers the current mode.
    if (m_nWordWrap == WrapNone) {
        m_nWordWrap = m_nSavedWrap == WrapNone ? WrapToWindow : m_nSavedWrap;
    } else {
        m_nSavedWrap = m_nWordWrap;
        m_nWordWrap = WrapNone;
    }
    // Re-laying out a long text can take a while, hence the wait cursor.
    WrapChanged();
}

void CWordPadView::OnUpdateWordWrap(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nWordWrap != WrapNone ? 1 : 0);
}

void CWordPadView::OnCopyPlain() {
    // Copies only the selection's text, without formats; an empty selection leaves the clipboard
    // alone.
    CString text = GetRichEditCtrl().GetSelText();
    if (!text.IsEmpty())
        CopyTextToClipboard(text);
}

void CWordPadView::OnUpdateNeedPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pPage != nullptr && !m_bUnread);
}

CString CWordPadView::GetExportFolder() const {
    // The folder of the last export, else the home folder, else "/".
    if (!m_strExportFolder.IsEmpty())
        return m_strExportFolder;
    // Shown in the system's form of a path, as the user would type it.
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0'
               ? DisplayPathFromProgramPath(ProgramPathFromOsPath(home))
               : CString("/");
}

void CWordPadView::OnExport() {
    // Nothing is exported from a page whose reading was stopped.
    if (m_bUnread)
        return;
    CDlgExportRtftxt dlg(this);
    dlg.PresetFile(GetExportFolder(), m_pPage != nullptr ? m_pPage->GetName() : CString());
    if (dlg.DoModal() != IDOK)
        return;
    if (!ExportToFile(dlg.m_strFileName, dlg.GetStreamFlags())) {
        AfxMessageBox("导出失败：无法写入文件 " + DisplayPathFromProgramPath(dlg.m_strFileName) +
                          "。",
                      MB_ICONEXCLAMATION);
        return;
    }
    // Remembers the exported file's folder, cutting at the last '/' or '\\'. For example,
    // "/notes/x.rtf" gives "/notes" and "/x.rtf" gives "/". A name with no separator keeps the
    // previous folder.
    const int cut = std::max(dlg.m_strFileName.ReverseFind('/'), dlg.m_strFileName.ReverseFind('\\'));
    if (cut > 0)
        m_strExportFolder = dlg.m_strFileName.Left(cut);
    else if (cut == 0)
        m_strExportFolder = "/";
    // Where the file went, as the box may have added its extension or folder.
    AfxMessageBox(LoadText(924) + "\n" + "导出的文件：" +
                      DisplayPathFromProgramPath(dlg.m_strFileName),
                  MB_ICONINFORMATION);
}

void CWordPadView::OnImport() {
    // Imports only into editable text, starting from the export folder.
    if (m_bKeepsObjects || m_bReadOnly)
        return;
    CDlgImportRtftxt dlg(this);
    dlg.m_strFolder = GetExportFolder();
    if (dlg.DoModal() != IDOK)
        return;
    CString error, leftOut;
    if (!ImportFromFile(dlg.m_strFileName, dlg.GetStreamFlags(), &error, &leftOut)) {
        // An empty error means the user stopped the reading, so no message is shown.
        if (!error.IsEmpty())
            AfxMessageBox(error, MB_ICONEXCLAMATION);
        return;
    }
    if (!leftOut.IsEmpty())
        AfxMessageBox(leftOut, MB_ICONINFORMATION);
}

BOOL CWordPadView::PreTranslateMessage(MSG* pMsg) {
    // Only Ctrl without Alt or Shift; GetKeyState is negative while a key is down. The keys
    // handled here are taken even in read-only text, where they change nothing, so they go no
    // further.
    if (pMsg->message == WM_KEYDOWN && ::GetKeyState(VK_CONTROL) < 0 &&
        ::GetKeyState(VK_MENU) >= 0 && ::GetKeyState(VK_SHIFT) >= 0) {
        // The clipboard, undo and redo keys go straight to the text, once: the main window's
        // keys would run the same command and then hand the key on to the text again.
        CRichEditCtrl& ctrl = GetRichEditCtrl();
        const BOOL bReadOnly = (ctrl.GetStyle() & ES_READONLY) != 0;
        switch (pMsg->wParam) {
        case 'C':
            ctrl.Copy();
            return TRUE;
        case 'X':
            if (!bReadOnly)
                ctrl.Cut();
            return TRUE;
        case 'V':
            if (!bReadOnly)
                ctrl.Paste();
            return TRUE;
        case 'Y':
            if (!bReadOnly)
                ctrl.Redo();
            return TRUE;
        case 'Z':
            if (!bReadOnly)
                ctrl.Undo();
            return TRUE;
        default:
            break;
        }
        UINT nID = 0;
        switch (pMsg->wParam) {
        case 'B':
            nID = ID_CHAR_BOLD;
            break;
        case 'I':
            nID = ID_CHAR_ITALIC;
            break;
        case 'U':
            nID = ID_CHAR_UNDERLINE;
            break;
        default:
            break;
        }
        if (nID != 0) {
            // Like typing, the keys change nothing in read-only text.
            if (!bReadOnly)
                SendMessage(WM_COMMAND, nID);
            return TRUE;
        }
    }
    return CRichEditView::PreTranslateMessage(pMsg);
}

void CWordPadView::OnUpdateNoObject(CCmdUI* pCmdUI) {
    // The text holds no objects, so none is ever selected.
    pCmdUI->Enable(FALSE);
}

void CWordPadView::OnFormatFont() {
    CFontDialog dlg(GetCharFormatSelection(), CF_EFFECTS | CF_SCREENFONTS, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    CHARFORMAT2 cf{};
    // A format with an empty mask has nothing to apply.
    dlg.GetCharFormat(cf);
    if (cf.dwMask != 0)
        SetCharFormat(cf);
}

void CWordPadView::OnFormatPara() {
    CDlgParaFormat dlg(GetParaFormatSelection(), this);
    if (dlg.DoModal() != IDOK)
        return;
    PARAFORMAT pf = dlg.m_pf;
    // Likewise, an empty paragraph mask applies nothing.
    if (pf.dwMask != 0)
        SetParaFormat(pf);
}

void CWordPadView::SetColour(DWORD dwMask, DWORD dwEffects, COLORREF cr) {
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = dwMask;
    cf.dwEffects = dwEffects;
    // One colour fills both fields; the mask decides which one is applied. With CFE_AUTOCOLOR or
    // CFE_AUTOBACKCOLOR in the effects, the text goes back to automatic colour.
    cf.crTextColor = cf.crBackColor = cr;
    SetCharFormat(cf);
}

void CWordPadView::OnCharColor() {
    CColorDialog dlg(GetCharFormatSelection().crTextColor, 0, this);
    if (dlg.DoModal() == IDOK)
        SetColour(CFM_COLOR, 0, dlg.GetColor());
}

void CWordPadView::OnAutoColor() {
    SetColour(CFM_COLOR, CFE_AUTOCOLOR, 0);
}

void CWordPadView::OnHighlight() {
    // The highlight dialog starts from yellow rather than the selection's colour.
    CColorDialog dlg(RGB(255, 255, 0), 0, this);
    if (dlg.DoModal() == IDOK)
        SetColour(CFM_BACKCOLOR, 0, dlg.GetColor());
}

void CWordPadView::OnNoHighlight() {
    SetColour(CFM_BACKCOLOR, CFE_AUTOBACKCOLOR, 0);
}

void CWordPadView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    // Printing is left to the base view; only the preview gets dotted lines along the four
    // margins, drawn across the whole sheet.
    CRichEditView::OnPrint(pDC, pInfo);
    QPainter* painter = pDC->GetPainter();
    if (!pInfo->m_bPreview || painter == nullptr || painter->device() == nullptr)
        return;
    // The margins are twips; the device's pixels per inch turn them into its pixels.
    const QPaintDevice* sheet = painter->device();
    // Twips to device pixels through 64 bits: 1440 twips at 96 dpi is 96 pixels.
    auto pixels = [](int twips, int dpi) { return (int)((long long)twips * dpi / 1440); };
    const int width = sheet->width(), height = sheet->height();
    const int left = pixels(m_rectMargin.left, sheet->logicalDpiX());
    const int top = pixels(m_rectMargin.top, sheet->logicalDpiY());
    const int right = width - pixels(m_rectMargin.right, sheet->logicalDpiX());
    const int bottom = height - pixels(m_rectMargin.bottom, sheet->logicalDpiY());
    // One screen pixel wide however far the preview shrinks the sheet.
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    QPen pen(QColor(GetRValue(text), GetGValue(text), GetBValue(text)), 0, Qt::DotLine);
    pen.setCosmetic(true);
    painter->save();
    painter->setPen(pen);
    painter->drawLine(left, 0, left, height);
    painter->drawLine(right, 0, right, height);
    painter->drawLine(0, top, width, top);
    painter->drawLine(0, bottom, width, bottom);
    painter->restore();
}
